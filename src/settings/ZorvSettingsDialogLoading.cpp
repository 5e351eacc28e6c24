// The properties dialog's loading: the settings and the choice lists, the notice of a server's
// load, and the serial port list read again when a device comes or goes.
#include "ZorvSettingsDialog.h"

#include "ui_ZorvSettingsDialog.h"

#include "driver/ChoiceList.h"
#include "driver/DriverCalls.h"
#include "platform/SerialDeviceWatcher.h"

#include <QGuiApplication>

void ZorvSettingsDialog::onOpeningRead(const Opening &opening)
{
    try {
        const SettingsReading &reading = opening.settings;
        m_held.takeOpening(reading);
        if (!reading.ok())
            showFailure(reading.failure);
        // Settings that cannot be read are shown as the defaults, and never written back.
        m_shownJson = reading.ok() ? reading.object : Settings().toJson();
        m_loadingJson = m_shownJson;
        m_loadingServerAddr = Settings(m_shownJson).remoteServerAddr();
        if (opening.remote)
            loadMappings(m_shownJson);
        else
            onListsRead(opening.lists);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::loadMappings(const Json::Value &settings)
{
    m_loadingServerAddr = Settings(settings).remoteServerAddr();
    m_loadingJson = settings;
    if (!m_loadingServerAddr.isEmpty())
        m_loadingNotice.show();
    m_state.loadStarted();
    m_loading.start(this, [this](const Outcome<ChoiceTexts> &outcome) { onListsRead(outcome); });
}

void ZorvSettingsDialog::stopLoading()
{
    if (!m_state.stopLoad())
        return;
    m_loading.stop();
    // The call in flight still has to end before the question comes.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void ZorvSettingsDialog::endLoad()
{
    // A stopped load's busy cursor goes with it.
    if (m_state.load() == DialogState::Load::Stopping)
        QGuiApplication::restoreOverrideCursor();
    m_state.loadEnded();
}

void ZorvSettingsDialog::onListsRead(const Outcome<ChoiceTexts> &outcome)
{
    m_loadingNotice.close();
    endLoad();
    // Nothing is shown nor asked once the dialog is being left.
    if (m_state.ending())
        return;
    try {
        const ChoiceTexts t = outcome.get();
        emit mappingLoaded(Settings(m_loadingJson), t.os, t.models, t.ports, t.comFiles, t.usbs, t.baudRates, t.ofds,
                           t.reboot, t.receiptItems, t.timeZones);
    } catch (const LoadingStopped &) {
        emit listsUnavailable(tr("загрузка остановлена пользователем"));
    } catch (const std::exception &e) {
        emit listsUnavailable(QString::fromUtf8(e.what()));
    } catch (...) {
        emit listsUnavailable(QString::fromUtf8(UnknownException().what()));
    }
}

void ZorvSettingsDialog::onMappingLoaded(const Settings &s, const QString &os, const QString &models,
                                         const QString &ports, const QString &comFiles, const QString &usbs,
                                         const QString &baudRates, const QString &ofds, const QString &reboot,
                                         const QString &receiptItems, const QString &timeZones)
{
    try {
        // An address typed while the lists loaded is the user's, not the one they came from.
        const bool typed = ui->leRemoteAddr->isModified();
        const QString address = ui->leRemoteAddr->text();
        showLists(os, models, ports, comFiles, usbs, baudRates, ofds, reboot, receiptItems, timeZones);
        showSettings(s);
        if (typed)
            ui->leRemoteAddr->setText(address);
        m_shownJson = m_loadingJson;
        m_shownSettings = collectSettings();
        m_state.listsArrived();
        watchSerialDevices();
        // A device that came or went while the lists loaded may have missed their port list.
        if (m_state.portRefresh() == DialogState::PortRefresh::Wanted) {
            m_state.setPortRefresh(DialogState::PortRefresh::None);
            refreshSerialPorts();
        }
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::showLists(const QString &os, const QString &models, const QString &ports,
                                   const QString &comFiles, const QString &usbs, const QString &baudRates, const QString &ofds,
                                   const QString &reboot, const QString &receiptItems, const QString &timeZones)
{
    const FormFilling filling(*this);
    fillList(ui->cmbModel, models);
    fillList(ui->cmbBaudrate, baudRates);
    fillList(ui->cmbComFile, comFiles);
    fillList(ui->cmbPort, ports);
    fillList(ui->cmbUsbDevicePath, usbs);
    fillList(ui->cmbOfdChannel, ofds);
    fillList(ui->cmbSilentReboot, reboot);
    fillList(ui->cmbMergeReceiptItems, receiptItems);
    fillList(ui->cmbTimeZone, timeZones);

    const bool serial = ui->cmbPort->findData(QStringLiteral("0")) >= 0;
    ui->cmbComFile->setVisible(serial);
    ui->lbComFile->setVisible(serial);
    ui->cmbBaudrate->setVisible(serial);

    const bool mac = ui->cmbPort->findData(QStringLiteral("3")) >= 0;
    ui->lbMACAddress->setVisible(mac);
    ui->leMACAddress->setVisible(mac);

    ui->cmbComFile->setEditable(os == QLatin1String("linux"));

    showUsbRow();
}

void ZorvSettingsDialog::fillList(QComboBox *combo, const QString &list)
{
    combo->clear();
    for (const Choice &choice : parseChoiceList(list))
        combo->addItem(choice.description, choice.key);
}

void ZorvSettingsDialog::watchSerialDevices()
{
    if (m_serialDeviceWatcher)
        return;
    m_serialDeviceWatcher = new platform::SerialDeviceWatcher(this);
    connect(m_serialDeviceWatcher, &platform::SerialDeviceWatcher::changed, this,
            &ZorvSettingsDialog::onSerialDeviceWatcherChanged);
}

void ZorvSettingsDialog::refreshSerialPorts()
{
    if (m_state.left())
        return;
    // One read at a time, and none before the lists are shown: a change meanwhile is read once
    // that one (or the load) is in.
    using Refresh = DialogState::PortRefresh;
    if (m_state.portRefresh() == Refresh::Reading || m_state.portRefresh() == Refresh::ReadingAgain) {
        m_state.setPortRefresh(Refresh::ReadingAgain);
        return;
    }
    if (!m_state.listsShown()) {
        m_state.setPortRefresh(Refresh::Wanted);
        return;
    }
    m_state.setPortRefresh(DialogState::PortRefresh::Reading);
    m_executor.post(this, [](libzorv_handle h) { return ListLoading::readSerialPorts(h); },
                    [this](const Outcome<QString> &outcome) { onSerialPortsRead(outcome); });
}

void ZorvSettingsDialog::onSerialPortsRead(const Outcome<QString> &outcome)
{
    const bool again = m_state.portRefresh() == DialogState::PortRefresh::ReadingAgain;
    m_state.setPortRefresh(DialogState::PortRefresh::None);
    if (again) {
        refreshSerialPorts();
        return;
    }
    // A load handed over since brings its own list; a dialog being left needs none.
    if (m_loading.pending() || m_state.left())
        return;
    QString list;
    try {
        list = outcome.get();
    } catch (const std::exception &) {
        return; // the list stays as it was
    }
    // Where names can be typed, the shown text may be one typed over the remembered item or one
    // kept by an earlier refresh: that is what the form holds and what must survive.
    const QString kept =
        ui->cmbComFile->isEditable() ? collectedComFile() : m_rememberedSerialPort.toString();
    const FormFilling filling(*this);
    fillList(ui->cmbComFile, list);
    // A port no longer plugged in stays what the form shows and ОК writes.
    addMissingItem(ui->cmbComFile, kept);
    selectShown(ui->cmbComFile, kept);
}

bool ZorvSettingsDialog::nativeEvent(const QByteArray &eventType, void *message, platform::NativeEventResult *result)
{
    Q_UNUSED(result)
    try {
        if (platform::SerialDeviceWatcher::isDeviceChangeMessage(eventType, message))
            refreshSerialPorts();
    } catch (const std::exception &e) {
        showFailure(e);
    }
    return false;
}

void ZorvSettingsDialog::onSerialDeviceWatcherChanged()
{
    try {
        refreshSerialPorts();
    } catch (const std::exception &e) {
        showFailure(e);
    }
}
