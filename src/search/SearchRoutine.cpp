#include "SearchRoutine.h"

#include "ChoiceMap.h"
#include "PortKeys.h"
#include "SearchHandle.h"
#include "SearchLog.h"
#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "driver/SettingsKeys.h"

#include <algorithm>

namespace {

// The driver core's codes for a channel that does not exist or cannot be had.
constexpr int NoSuchPort = 3;
constexpr int PortUnavailable = 4;


// The speeds that most devices use come first, the rest fastest first.
QStringList speedOrder(libzorv_handle handle)
{
    QStringList rest = readChoiceMap(handle, Key::BaudRate).keys();
    std::stable_sort(rest.begin(), rest.end(),
                     [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    QStringList speeds;
    for (const int preferred : {115200, 57600, 4800}) {
        const QString text = QString::number(preferred);
        if (rest.removeAll(text) > 0)
            speeds << text;
    }
    return speeds + rest;
}

} // namespace

SearchRoutine::SearchRoutine(int index, const QMap<QString, QString> &settings, const QString &remoteServerAddr,
                             CancelFlag canceled, ScanTargetsSource scanTargets)
    : m_index(index)
    , m_settings(settings)
    , m_canceled(canceled ? std::move(canceled) : std::make_shared<std::atomic_bool>(false))
    , m_remoteServerAddr(remoteServerAddr)
    , m_scanTargets(std::move(scanTargets))
{
    // A QObject is deleted on the thread it belongs to, never by the pool thread that ran it.
    setAutoDelete(false);
}

bool SearchRoutine::isCanceled() const
{
    return *m_canceled;
}

QString SearchRoutine::failureText(const std::exception &e)
{
    if (dynamic_cast<const DriverException *>(&e) || dynamic_cast<const UnknownException *>(&e))
        return QString::fromUtf8(e.what());
    return tr("Ошибка поиска: %1").arg(QString::fromUtf8(e.what()));
}

QString SearchRoutine::deviceInfo(libzorv_handle handle, QString *failure)
{
    libzorv_set_param_int(handle, Param::QueryKind, QueryKind::State);
    if (libzorv_query_data(handle) < 0) {
        if (failure)
            *failure = readErrorDescription(handle);
        closeProbeConnection(handle);
        return QString();
    }
    try {
        const QString mode = libzorv_get_param_bool(handle, Param::FiscalMode) ? tr("ФИСК.") : tr("НЕФИСК.");
        const QString version = readParamString(handle, Param::Version);
        const QString serial = readParamString(handle, Param::SerialNumber);
        const QString name = readParamString(handle, Param::DeviceName);
        return tr("%1, №%2, версия: %3, %4").arg(name, serial, version, mode);
    } catch (...) {
        // A text the driver core cannot give must not leave the connection open.
        closeProbeConnection(handle);
        throw;
    }
}

void SearchRoutine::run()
{
    // Nothing may leave a pool thread, and the dialog counts finished to end the round.
    // A routine that waited for a thread past Stop makes no driver call at all.
    if (isCanceled()) {
        emit finished(m_index);
        return;
    }
    try {
        try {
            emit started(m_index);
            ScopedHandle handle;
            useRemoteServer(handle.get(), m_remoteServerAddr);
            search(handle.get());
        } catch (const std::exception &e) {
            logFailure(failureText(e));
            emit failed(m_index, failureText(e));
        } catch (...) {
            logFailure(QString::fromUtf8(UnknownException().what()));
            emit failed(m_index, QString::fromUtf8(UnknownException().what()));
        }
    } catch (...) {
        // Telling the failure failed too (out of memory): the round must still end.
    }
    emit finished(m_index);
}

void SearchRoutine::search(libzorv_handle handle)
{
    const QStringList speeds = speedOrder(handle);
    const QStringList models = readChoiceMap(handle, ListName::AutoModels).keys();
    const QString port = m_settings.value(Key::Port);
    if (port == PortKey::Serial || port == PortKey::Usb)
        searchLine(handle, speeds, models);
    else if (port == PortKey::Tcp)
        searchTcp(handle, models);
}

void SearchRoutine::applyProbe(libzorv_handle handle, const QStringList &channelKeys)
{
    setSingleSetting(handle, Key::Model, m_settings.value(Key::Model));
    setSingleSetting(handle, Key::Port, m_settings.value(Key::Port));
    for (const QString &key : channelKeys)
        setSingleSetting(handle, key, m_settings.value(key));
    libzorv_apply_single_settings(handle);
}

// The serial port and USB searches: every model at each speed until a device answers.
void SearchRoutine::searchLine(libzorv_handle handle, const QStringList &speeds, const QStringList &models)
{
    bool deviceFound = false;
    bool portFailed = false;
    for (const QString &speed : speeds) {
        if (isCanceled() || deviceFound || portFailed)
            break;
        logProgress(speedLine(speed));
        for (const QString &model : models) {
            if (isCanceled())
                break;
            const LineProbe probe = probeLine(handle, speed, model);
            // A USB device that opens is the one on that path: no other speed is worth trying.
            if (probe == LineProbe::Found || (probe == LineProbe::Opened && isUsb()))
                deviceFound = true;
            portFailed = probe == LineProbe::PortFailed;
            if (probe == LineProbe::Found || portFailed)
                break;
        }
    }
}

SearchRoutine::LineProbe SearchRoutine::probeLine(libzorv_handle handle, const QString &speed, const QString &model)
{
    m_settings[Key::Model] = model;
    m_settings[Key::BaudRate] = speed;
    tellProbe({Key::BaudRate});
    applyProbe(handle, {isUsb() ? Key::UsbDevicePath : Key::ComFile, Key::BaudRate});
    if (libzorv_open(handle) < 0) {
        const int code = libzorv_error_code(handle);
        if (code == NoSuchPort || code == PortUnavailable) {
            const QString reason = readErrorDescription(handle);
            logFailure(portFailedLine(reason));
            emit failed(m_index, reason);
            return LineProbe::PortFailed;
        }
        logFailure(notFoundLine(speed, readErrorDescription(handle)));
        return LineProbe::NotFound;
    }
    QString failure;
    const QString info = deviceInfo(handle, &failure);
    if (info.isEmpty()) {
        logFailure(notFoundLine(speed, failure));
        return LineProbe::Opened;
    }
    logProgress(foundLine(speed, info));
    tellFound(info);
    closeProbeConnection(handle);
    return LineProbe::Found;
}

void SearchRoutine::searchTcp(libzorv_handle handle, const QStringList &models)
{
    if (isCanceled())
        return;
    emit updated(m_index, tr("Сканируем сеть..."));
    const QList<NetworkReply> replies =
        scanNetwork(m_scanTargets(), {&logProgress, &logFailure}, m_canceled.get());
    // Every reply is probed, so one row can report several devices.
    for (const NetworkReply &reply : replies) {
        if (isCanceled())
            break;
        probeReply(handle, reply, models);
    }
}

void SearchRoutine::probeReply(libzorv_handle handle, const NetworkReply &reply, const QStringList &models)
{
    logProgress(tr("Проверяем ККТ по TCP/IP [%1]...").arg(reply.address));
    for (const QString &model : models) {
        if (isCanceled())
            return;
        m_settings[Key::IPAddress] = reply.address;
        m_settings[Key::IPPort] = QString::number(reply.port);
        m_settings[Key::Model] = model;
        tellProbe({Key::IPAddress, Key::IPPort});
        applyProbe(handle, {Key::IPAddress, Key::IPPort});
        QString failure;
        QString info;
        if (libzorv_open(handle) < 0)
            failure = readErrorDescription(handle);
        else
            info = deviceInfo(handle, &failure);
        if (info.isEmpty()) {
            logFailure(tr("ККТ не найдена по TCP/IP [%1] (%2)").arg(reply.address, failure));
            continue;
        }
        logProgress(tr("ККТ найдена по TCP/IP [%1] (%2)").arg(reply.address, info));
        tellFound(info);
        closeProbeConnection(handle);
        return;
    }
}

// The row shows what a probe aims at (the speed, or the address and port), not the model: a
// probe that only tries another model is not told, which spares the window a wake-up per probe.
void SearchRoutine::tellProbe(const QStringList &shownKeys)
{
    const bool shownChanged = std::any_of(shownKeys.begin(), shownKeys.end(), [this](const QString &key) {
        return !m_told.contains(key) || m_told.value(key) != m_settings.value(key);
    });
    if (!shownChanged)
        return;
    m_told = m_settings;
    emit iteration(m_index, m_settings);
}

// The dialog takes a found device's settings from the last iteration: they are told in full first.
void SearchRoutine::tellFound(const QString &info)
{
    if (m_told != m_settings) {
        m_told = m_settings;
        emit iteration(m_index, m_settings);
    }
    emit found(m_index, info);
}

bool SearchRoutine::isUsb() const
{
    return m_settings.value(Key::Port) == PortKey::Usb;
}

QString SearchRoutine::channel() const
{
    return m_settings.value(isUsb() ? Key::UsbDevicePath : Key::ComFile);
}

QString SearchRoutine::speedLine(const QString &speed) const
{
    if (isUsb())
        return tr("Поиск ККТ по USB [%1]...").arg(channel());
    return tr("Поиск ККТ на COM%1:%2...").arg(channel(), speed);
}

QString SearchRoutine::portFailedLine(const QString &error) const
{
    if (isUsb())
        return tr("ККТ не найдена на USB [%1] (%2)").arg(channel(), error);
    return tr("ККТ не найдена на COM%1 (%3)").arg(channel(), error);
}

QString SearchRoutine::notFoundLine(const QString &speed, const QString &error) const
{
    if (isUsb())
        return tr("ККТ не найдена на USB [%1] (%2)").arg(channel(), error);
    return tr("ККТ не найдена на COM%1:%2 (%3)").arg(channel(), speed, error);
}

QString SearchRoutine::foundLine(const QString &speed, const QString &info) const
{
    if (isUsb())
        return tr("ККТ найдена на USB [%1] (%2)").arg(channel(), info);
    return tr("ККТ найдена на COM%1:%2 (%3)").arg(channel(), speed, info);
}
