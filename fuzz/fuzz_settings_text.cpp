// The handle's settings text, read as the properties dialog reads it at opening, and written back
// as ОК with nothing touched writes it.
#include "FuzzSupport.h"

#include "driver/Settings.h"

#include <json/json.h>

#include <cstdint>

namespace {

bool survivesQString(const std::string &text)
{
    return QString::fromStdString(text).toStdString() == text;
}

// Two things no driver core writes are left out of the round trip: jsoncpp's styled writer cuts
// a member name at a zero character, and a text holding a lone UTF-16 surrogate ("\ud800")
// cannot pass through a QString unchanged.
bool writable(const Json::Value &value)
{
    if (value.isString())
        return survivesQString(value.asString());
    if (value.isObject()) {
        for (const std::string &name : value.getMemberNames()) {
            if (name.find('\0') != std::string::npos || !survivesQString(name) || !writable(value[name]))
                return false;
        }
    } else if (value.isArray()) {
        for (const Json::Value &element : value) {
            if (!writable(element))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const libzorv_handle handle = fuzz::worldHandle(false);
    fuzz::forgetCalls();
    zorvsim_set_settings_text(handle, fuzz::inputText(data, size).c_str());
    const SettingsReading reading = readSettingsText(handle);
    if (!reading.ok())
        return 0; // shown as the defaults with the reason, and never written back
    if (!writable(reading.object))
        return 0;
    const Settings shown(reading.object);
    const Json::Value written = settingsWithChanges(reading.object, shown, shown);
    for (const std::string &key : reading.object.getMemberNames()) {
        if (written[key] != reading.object[key])
            fuzz::fail("ОК with nothing touched changes a value as it was read");
    }
    // What is written must read back as written.
    zorvsim_set_settings_text(handle, settingsText(written).toStdString().c_str());
    const SettingsReading again = readSettingsText(handle);
    if (!again.ok() || again.object != written)
        fuzz::fail("the settings written do not read back as written");
    return 0;
}
