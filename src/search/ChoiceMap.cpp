#include "ChoiceMap.h"

#include "driver/ChoiceList.h"
#include "driver/DriverCalls.h"


QMap<QString, QString> parseChoiceMap(const QString &json)
{
    QMap<QString, QString> map;
    for (const Choice &choice : parseChoiceList(json))
        map.insert(choice.key, choice.description);
    return map;
}

QMap<QString, QString> readChoiceMap(libzorv_handle handle, const QString &listName)
{
    return parseChoiceMap(readMapping(handle, listName));
}
