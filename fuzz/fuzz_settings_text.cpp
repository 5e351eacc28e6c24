// The handle's settings text, read as the properties dialog reads it at opening and written back
// as ОК writes it.
#include "FuzzSupport.h"

#include "driver/Settings.h"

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
    zorvsim_set_text_answer("libzorv_get_settings", fuzz::inputText(data, size).c_str());
    const Settings settings = readSettings(handle);
    const QString text = settingsText(settings);
    // What is written back must read back as the same record.
    zorvsim_set_text_answer("libzorv_get_settings", text.toStdString().c_str());
    if (settingsText(readSettings(handle)) != text)
        fuzz::fail("the settings written do not read back as written");
    return 0;
}
