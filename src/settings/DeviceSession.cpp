#include "DeviceSession.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"

#include <QCoreApplication>

namespace {

const wchar_t LogTag[] = L"FiscalPrinter";

DeviceState queryDeviceState(libzorv_handle handle)
{
    libzorv_set_param_int(handle, Param::QueryKind, QueryKind::State);
    callChecked(handle, libzorv_query_data);
    DeviceState state;
    state.fiscal = libzorv_get_param_bool(handle, Param::FiscalMode) != 0;
    state.version = readParamString(handle, Param::Version);
    state.serial = readParamString(handle, Param::SerialNumber);
    state.name = readParamString(handle, Param::DeviceName);
    state.model = static_cast<int>(libzorv_get_param_int(handle, Param::ModelNumber));
    state.blocked = libzorv_get_param_bool(handle, Param::Blocked) != 0;
    return state;
}

template <typename Work>
DeviceState closingOnFailure(libzorv_handle handle, Work work)
{
    try {
        return work();
    } catch (...) {
        closeConnection(handle);
        throw;
    }
}

QString failureText(libzorv_handle handle)
{
    try {
        return QString::fromUtf8(DriverException(libzorv_error_code(handle), readErrorDescription(handle)).what());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

DeviceState checkConnection(libzorv_handle handle, const Json::Value &settings)
{
    const DeviceState state = closingOnFailure(handle, [&] {
        writeSettings(handle, settings);
        callChecked(handle, libzorv_open);
        const DeviceState queried = queryDeviceState(handle);
        try {
            callChecked(handle, libzorv_open_drawer);
        } catch (const DriverException &) {
            // a device whose drawer refuses is still connected
        }
        return queried;
    });
    closeConnection(handle);
    return state;
}

DeviceState openForParameters(libzorv_handle handle, const Json::Value &settings)
{
    return closingOnFailure(handle, [&] {
        writeSettings(handle, settings);
        callChecked(handle, libzorv_open);
        return queryDeviceState(handle);
    });
}

bool modelDiffers(const Json::Value &settings, int found)
{
    const int chosen = Settings(settings).model();
    return !isExemptModel(chosen) && chosen != found;
}

void closeConnection(libzorv_handle handle)
{
    if (libzorv_close(handle) >= 0)
        return;
    const QString message =
        QCoreApplication::translate("DeviceSession", "Не удалось закрыть соединение с ККТ: %1").arg(failureText(handle));
    libzorv_log_write(LogTag, 0, toWide(message).c_str());
    libzorv_close(handle);
}
