#include "JsonText.h"

#include <exception>
#include <vector>

namespace {

bool parse(const std::string &text, Json::Value &root, std::string *reason, bool keepPartial, JsonFault *fault = nullptr)
{
    try {
        Json::Reader reader;
        // The range form parses in place; the text form would copy the whole document first.
        if (reader.parse(text.data(), text.data() + text.size(), root, false))
            return true;
        if (reason)
            *reason = reader.getFormattedErrorMessages();
        if (fault) {
            const std::vector<Json::Reader::StructuredError> errors = reader.getStructuredErrors();
            fault->start = errors.empty() ? text.size() : static_cast<size_t>(errors.front().offset_start);
            fault->limit = errors.empty() ? text.size() : static_cast<size_t>(errors.front().offset_limit);
        }
    } catch (const std::exception &e) {
        if (reason)
            *reason = e.what();
        if (fault)
            fault->thrown = true;
    }
    if (!keepPartial)
        root = Json::Value();
    return false;
}

} // namespace

bool parseJsonText(const std::string &text, Json::Value &root, std::string *reason)
{
    return parse(text, root, reason, false);
}

bool parseJsonText(const QString &text, Json::Value &root, std::string *reason)
{
    return parseJsonText(text.toStdString(), root, reason);
}

bool parseJsonTextKeepingPartial(const std::string &text, Json::Value &root, std::string *reason, JsonFault *fault)
{
    return parse(text, root, reason, true, fault);
}
