#include "JsonText.h"

#include <exception>

bool parseJsonText(const std::string &text, Json::Value &root, std::string *reason)
{
    try {
        Json::Reader reader;
        if (reader.parse(text, root, false))
            return true;
        if (reason)
            *reason = reader.getFormattedErrorMessages();
    } catch (const std::exception &e) {
        if (reason)
            *reason = e.what();
    }
    root = Json::Value();
    return false;
}

bool parseJsonText(const QString &text, Json::Value &root, std::string *reason)
{
    return parseJsonText(text.toStdString(), root, reason);
}
