// The driver core's choice lists: the properties dialog's parse and the search's map, the latter
// read through the driver core as the search reads it.
#include "FuzzSupport.h"

#include "driver/ChoiceList.h"
#include "driver/DriverCalls.h"
#include "search/ChoiceMap.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const libzorv_handle handle = fuzz::worldHandle(false);
    fuzz::forgetCalls();
    // An empty text gives the world's own list back.
    zorvsim_set_list_text("Model", fuzz::inputText(data, size).c_str());
    // The properties dialog reads each list as text and parses it; the search reads maps.
    const QVector<Choice> choices = parseChoiceList(readMapping(handle, QStringLiteral("Model")));
    const QMap<QString, QString> map = readChoiceMap(handle, QStringLiteral("Model"));
    // The map holds the list's keys, a later entry of a key replacing an earlier one.
    if (map.size() > choices.size())
        fuzz::fail("the map has keys that the list has not");
    for (const Choice &choice : choices) {
        if (!map.contains(choice.key))
            fuzz::fail("a key of the list is missing from the map");
    }
    return 0;
}
