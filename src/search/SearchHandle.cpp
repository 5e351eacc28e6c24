#include "SearchHandle.h"

#include "SearchLog.h"
#include "driver/DriverCalls.h"
#include "driver/SettingsKeys.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SearchHandle", text);
}

} // namespace

ScopedHandle::~ScopedHandle()
{
    if (!m_handle || libzorv_destroy(&m_handle) >= 0)
        return;
    logFailure(tr("Не удалось освободить драйвер поиска (%1), повторяем").arg(lastFailure(m_handle).description()));
    libzorv_destroy(&m_handle);
}

void closeProbeConnection(libzorv_handle handle)
{
    closeConnection(handle, [](const DriverException &failure) {
        logFailure(tr("Не удалось закрыть соединение с ККТ (%1), повторяем").arg(failure.description()));
    });
}

void setSingleSetting(libzorv_handle handle, const QString &key, const QString &value)
{
    libzorv_set_single_setting(handle, toWide(key).c_str(), toWide(value).c_str());
}

void useRemoteServer(libzorv_handle handle, const QString &remoteServerAddr)
{
    setSingleSetting(handle, Key::RemoteServerAddr, remoteServerAddr);
    libzorv_apply_single_settings(handle);
}
