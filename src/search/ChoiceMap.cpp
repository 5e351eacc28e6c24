#include "ChoiceMap.h"

#include "driver/DriverCalls.h"

#include <json/json.h>

namespace {

// A member that is missing, or a list or an object where a text belongs, reads as empty text.
QString memberText(const Json::Value &element, const char *name)
{
    const Json::Value &member = element[name];
    if (member.isNull() || member.isArray() || member.isObject())
        return QString();
    return QString::fromStdString(member.asString());
}

} // namespace

QMap<QString, QString> parseChoiceMap(const QString &json)
{
    QMap<QString, QString> map;
    Json::Value root;
    Json::Reader reader;
    if (!reader.parse(json.toStdString(), root, false) || !root.isArray())
        return map;
    for (const Json::Value &element : root) {
        // Asking a number or a text for a member would throw out of a pool thread.
        if (element.isObject())
            map.insert(memberText(element, "key"), memberText(element, "description"));
    }
    return map;
}

QMap<QString, QString> readChoiceMap(libzorv_handle handle, const QString &listName)
{
    return parseChoiceMap(readMapping(handle, listName));
}
