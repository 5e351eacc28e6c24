#include "SearchHandle.h"

#include "driver/DriverCalls.h"
#include "driver/SettingsKeys.h"

void setSingleSetting(libzorv_handle handle, const QString &key, const QString &value)
{
    libzorv_set_single_setting(handle, toWide(key).c_str(), toWide(value).c_str());
}

void useRemoteServer(libzorv_handle handle, const QString &remoteServerAddr)
{
    setSingleSetting(handle, Key::RemoteServerAddr, remoteServerAddr);
    libzorv_apply_single_settings(handle);
}
