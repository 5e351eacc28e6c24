#include "DeviceQueries.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"

DeviceIdentity readDeviceIdentity(libzorv_handle handle, IdentityParts parts)
{
    DeviceIdentity device;
    libzorv_set_param_int(handle, Param::QueryKind, QueryKind::State);
    callChecked(handle, libzorv_query_data);
    device.name = readParamString(handle, Param::DeviceName);
    device.serial = readParamString(handle, Param::SerialNumber);
    device.version = readParamString(handle, Param::Version);
    if (parts.testFlag(IdentityPart::Model))
        device.model = libzorv_get_param_int(handle, Param::ModelNumber);
    if (parts.testFlag(IdentityPart::Configuration)) {
        libzorv_set_param_int(handle, Param::QueryConfiguration, 1);
        libzorv_set_param_int(handle, Param::QueryKind, QueryKind::Version);
        callChecked(handle, libzorv_query_data);
        device.configuration = readParamString(handle, Param::Version);
    }
    return device;
}
