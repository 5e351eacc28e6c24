#include "ChoiceList.h"

#include "JsonText.h"

namespace {

QString memberText(const Json::Value &element, const char *name)
{
    const Json::Value &member = element[name];
    if (member.isNull() || member.isArray() || member.isObject())
        return QString();
    return QString::fromStdString(member.asString());
}

} // namespace

QVector<Choice> parseChoiceList(const QString &json)
{
    QVector<Choice> choices;
    Json::Value root;
    if (!parseJsonText(json, root) || !root.isArray())
        return choices;
    for (const Json::Value &element : root) {
        // Asking a number or a text for a member would throw.
        if (element.isObject())
            choices.push_back({memberText(element, "key"), memberText(element, "description")});
    }
    return choices;
}
