#include "DeviceSettingWrite.h"

#include "driver/ParamNumbers.h"

namespace {

struct ValueSetter {
    libzorv_handle handle;

    void operator()(int number) const
    {
        // The device takes negative numbers only as doubles.
        if (number < 0)
            libzorv_set_param_double(handle, Param::DeviceSettingValue, number);
        else
            libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(number));
    }
    void operator()(unsigned key) const { libzorv_set_param_int(handle, Param::DeviceSettingValue, key); }
    void operator()(bool on) const { libzorv_set_param_bool(handle, Param::DeviceSettingValue, on ? 1 : 0); }
    void operator()(const std::wstring &text) const
    {
        libzorv_set_param_str(handle, Param::DeviceSettingValue, text.c_str());
    }
};

} // namespace

bool writeDeviceSetting(libzorv_handle handle, int number, const DeviceSettingValue &value)
{
    libzorv_set_param_int(handle, Param::DeviceSettingNumber, static_cast<unsigned>(number));
    std::visit(ValueSetter{handle}, value);
    return libzorv_write_device_setting(handle) >= 0;
}

bool commitDeviceSettings(libzorv_handle handle)
{
    return libzorv_commit_settings(handle) >= 0;
}
