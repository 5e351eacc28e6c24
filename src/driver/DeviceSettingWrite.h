// Writing the device's own settings (its parameters): one setting at a time, then one commit.
#pragma once

#include <zorv10/libzorv10.h>

#include <string>
#include <variant>

// A setting's value as the driver core takes it: a signed number, a list key or a colour, a
// check box, a text.
using DeviceSettingValue = std::variant<int, unsigned, bool, std::wstring>;

// Sends the setting's number and value and asks the device to write it; false when the device
// refused it (its reason is then the handle's error description).
bool writeDeviceSetting(libzorv_handle handle, int number, const DeviceSettingValue &value);

// Makes the settings written so far take effect; false when the device refused.
bool commitDeviceSettings(libzorv_handle handle);
