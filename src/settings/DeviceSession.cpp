#include "DeviceSession.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "search/SearchThreads.h"

#include <QCoreApplication>

namespace {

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

// A search left running (its window left by Escape) still probes through handles of its own,
// and a real port refuses a second open: its probes end before the host's handle opens.
void openAfterSearch(libzorv_handle handle)
{
    blockUntilSearchThreadsDone();
    callChecked(handle, libzorv_open);
}

template <typename Work>
DeviceState closingOnFailure(libzorv_handle handle, Work work)
{
    try {
        return work();
    } catch (...) {
        closeDeviceConnection(handle);
        throw;
    }
}

} // namespace

DeviceState checkConnection(libzorv_handle handle, const Json::Value &settings)
{
    DeviceState state = closingOnFailure(handle, [&] {
        writeSettings(handle, settings);
        openAfterSearch(handle);
        const DeviceState queried = queryDeviceState(handle);
        try {
            callChecked(handle, libzorv_open_drawer);
        } catch (const DriverException &) {
            // a device whose drawer refuses is still connected
        }
        return queried;
    });
    state.closeFailure = closeDeviceConnection(handle);
    return state;
}

DeviceState openForParameters(libzorv_handle handle, const Json::Value &settings)
{
    return closingOnFailure(handle, [&] {
        writeSettings(handle, settings);
        openAfterSearch(handle);
        return queryDeviceState(handle);
    });
}

bool modelDiffers(const Json::Value &settings, int found)
{
    const int chosen = Settings(settings).model();
    return !isExemptModel(chosen) && chosen != found;
}

QString closeDeviceConnection(libzorv_handle handle)
{
    QString said;
    closeConnection(handle, [&said](const DriverException &failure) {
        said = QCoreApplication::translate("DeviceSession", "Не удалось закрыть соединение с ККТ: %1")
                   .arg(QString::fromUtf8(failure.what()));
        libzorv_log_write(kLogTag, 0, toWide(said).c_str());
    });
    return said;
}

DeviceState DeviceSession::check(const Json::Value &settings)
{
    return m_executor.run([settings](libzorv_handle h) { return checkConnection(h, settings); });
}

DeviceState DeviceSession::open(const Json::Value &settings)
{
    return m_executor.run([settings](libzorv_handle h) { return openForParameters(h, settings); });
}

SettingsReading DeviceSession::readBackAndClose()
{
    return m_executor.run([](libzorv_handle h) {
        SettingsReading read = readSettingsText(h);
        closeDeviceConnection(h);
        return read;
    });
}

void DeviceSession::close()
{
    m_executor.run([](libzorv_handle h) { closeDeviceConnection(h); });
}
