#include "ParamWrite.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "params/ParamsModelItem.h"

WriteRequest requestFor(const ParamsModelItem *item)
{
    WriteRequest request;
    request.number = item->number();
    request.type = item->type();
    request.value = item->data(ValueRole);
    request.listKey = item->data(ListKeyRole).toInt();
    request.name = item->name();
    if (request.type == static_cast<int>(ParamType::String) || request.type == static_cast<int>(ParamType::Cliche))
        request.text = toWide(request.value.toString());
    return request;
}

void setValue(libzorv_handle handle, const WriteRequest &request)
{
    switch (static_cast<ParamType>(request.type)) {
    case ParamType::Int: {
        const int v = request.value.toInt();
        // The device takes negative numbers only as doubles.
        if (v < 0)
            libzorv_set_param_double(handle, Param::DeviceSettingValue, v);
        else
            libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(v));
        break;
    }
    case ParamType::List:
        libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(request.listKey));
        break;
    case ParamType::Bool:
        libzorv_set_param_bool(handle, Param::DeviceSettingValue, request.value.toInt() == 2);
        break;
    case ParamType::Color:
        libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(request.value.toInt()));
        break;
    case ParamType::String:
    case ParamType::Cliche:
        libzorv_set_param_str(handle, Param::DeviceSettingValue, request.text.c_str());
        break;
    }
}
