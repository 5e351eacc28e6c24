// The properties dialog: window, loading, the connection check and the ways out.
#include "ZorvSettingsDialog.h"

#include "ui_ZorvSettingsDialog.h"

#include "driver/ChoiceList.h"
#include "driver/DriverCalls.h"
#include "driver/SettingsKeys.h"
#include "platform/SerialDeviceWatcher.h"
#include "platform/KeyboardUse.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

ZorvSettingsDialog::ZorvSettingsDialog(HandleExecutor &executor, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ZorvSettingsDialog>())
    , m_executor(executor)
    , m_held(executor)
    , m_loading(executor)
    , m_session(executor)
    , m_presses(executor, [this] { return formNow(); })
    , m_loadingNotice(this, [this] { stopLoading(); })
{
    // Handed over before the form is built: a quick driver core has the lists in before the
    // window first paints.
    m_shownJson = Settings().toJson();
    m_loadingJson = m_shownJson;
    m_loading.startOpening(this, [this](const Opening &opening) { onOpeningRead(opening); });
    ui->setupUi(this);
    m_busy = std::make_unique<BusyIndicator>(this, ui->leResult);
    watchChannelFields();
    // The folder icon comes from a resource another module of the process may provide;
    // without it the buttons show their text.
    for (QToolButton *button : {ui->btnDocJournalPathOpenDialog, ui->btnScriptsPathOpenDialog}) {
        if (button->icon().availableSizes().isEmpty())
            button->setIcon(QIcon());
    }

    ui->lbUserPassword->hide();
    ui->lbAccessPassword->hide();
    ui->leUserPassword->hide();
    ui->leAccessPassword->hide();

    registerSettingsMetaType();

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->lbRemoteWarning->hide();
    // Enter there takes the address in (it may reload the lists) and leaves the dialog open.
    keyboard::keepEnterInField(ui->leRemoteAddr);
    keyboard::keepFocusInView(ui->scrollArea);

    connect(this, &ZorvSettingsDialog::listsUnavailable, this, &ZorvSettingsDialog::onListsUnavailable);
    connect(this, &ZorvSettingsDialog::mappingLoaded, this, &ZorvSettingsDialog::onMappingLoaded);

    fitToScreen();
}

ZorvSettingsDialog::~ZorvSettingsDialog()
{
    showStopping(false);
    // Destroyed without being left (its parent went away): what it wrote is undone as a way
    // out without ОК would undo it, once the executor gets to it.
    if (!m_state.left())
        m_held.putBackLater();
}

void ZorvSettingsDialog::fitToScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Modal before it is shown: a window made modal once visible is not registered as modal.
    setModal(true);
    show();
    // The groups never scroll sideways, so the window is at least as wide as they need (the
    // fonts of some systems make them wider than the form's width).
    const QMargins margins = layout()->contentsMargins();
    const int contentsWidth = ui->scrollAreaWidgetContents->minimumSizeHint().width()
        + ui->scrollArea->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    resize(qMax(width(), contentsWidth),
           ui->wButtons->height() + ui->gbConnection->height() + ui->scrollAreaWidgetContents->height()
               + ui->lbRemoteWarning->height());

    const QSize frame = frameSize();
    if (frame.width() > available.width() || frame.height() > available.height()) {
        const QSize decoration = frame - size();
        const QSize largest = available.size() - decoration;
        setFixedSize(qMin(width(), largest.width()), largest.height() - 50);
    }
    // Centres the whole window, its decoration included.
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameSize(), available).topLeft());
}

// ---- Loading -------------------------------------------------------------------------------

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

void ZorvSettingsDialog::showStopping(bool stopping)
{
    const bool wasStopping = m_state.load() == DialogState::Load::Stopping;
    if (stopping || !wasStopping)
        return;
    m_state.loadEnded();
    QGuiApplication::restoreOverrideCursor();
}

void ZorvSettingsDialog::onListsRead(const Outcome<ChoiceTexts> &outcome)
{
    m_loadingNotice.close();
    showStopping(false);
    m_state.loadEnded();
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

// ---- Connection check ----------------------------------------------------------------------

// A press waits for what runs on the handle, then acts, unless a way out began meanwhile: Отмена
// or Escape waits for the handle too, and what was pressed after it must not reach the device.
void ZorvSettingsDialog::press(const QString &button, void (ZorvSettingsDialog::*action)())
{
    m_presses.press(button, [this, action] {
        if (!m_state.ending())
            (this->*action)();
    });
}

void ZorvSettingsDialog::on_pbtnCheckConnection_clicked()
{
    press(QStringLiteral("pbtnCheckConnection"), &ZorvSettingsDialog::checkConnection);
}

void ZorvSettingsDialog::checkConnection()
{
    if (m_state.ending())
        return;
    ui->leResult->clear();
    try {
        const Json::Value settings = collectedJson();
        if (!mayWrite())
            return;
        const DeviceState state = whileBusy(tr("Проверка связи..."), [&] { return m_session.check(settings); });
        if (m_state.ending())
            return;
        raise();
        const QString mode = state.fiscal ? tr("ФИСК.") : tr("НЕФИСК.");
        QString said = tr("%1, №%2, версия: %3, %4").arg(state.name, state.serial, state.version, mode);
        if (!state.closeFailure.isEmpty())
            said += QStringLiteral("; ") + state.closeFailure;
        ui->leResult->setText(said);
        ui->leResult->setCursorPosition(0);
        if (modelDiffers(settings, state.model)) {
            QMessageBox::warning(this, tr("Внимание!"),
                                 tr("Выбранная модель отличается от определенной. Пожалуйста, проверьте настройки."),
                                 QMessageBox::Ok);
        }
    } catch (const std::exception &e) {
        if (m_state.ending())
            return;
        raise();
        showFailure(e);
    }
}

// ---- Applying and leaving ------------------------------------------------------------------

void ZorvSettingsDialog::showFailure(const std::exception &e)
{
    // The driver's own failures carry Russian texts; anything else is said in Russian first.
    if (dynamic_cast<const DriverException *>(&e) || dynamic_cast<const UnknownException *>(&e))
        showFailure(QString::fromUtf8(e.what()));
    else
        showFailure(tr("Непредвиденная ошибка: %1").arg(QString::fromUtf8(e.what())));
}

void ZorvSettingsDialog::showFailure(const QString &text)
{
    ui->leResult->setText(text);
    ui->leResult->setCursorPosition(0);
}

void ZorvSettingsDialog::on_pbtnOk_clicked()
{
    press(QStringLiteral("pbtnOk"), &ZorvSettingsDialog::applyAndAccept);
}

void ZorvSettingsDialog::applyAndAccept()
{
    if (m_state.ending())
        return;
    ui->leResult->clear();
    try {
        QString why;
        m_held.write(collectedJson(), HeldSettings::Write::Confirmed, &why);
    } catch (const std::exception &e) {
        if (!m_state.ending())
            showFailure(e);
        return;
    }
    // A way out taken while the write ran has ended the dialog already.
    if (m_state.ending())
        return;
    m_state.leave();
    accept();
}

void ZorvSettingsDialog::on_pbtnCancel_clicked()
{
    reject();
}

void ZorvSettingsDialog::reject()
{
    // A second way out while the first waits for the handle is the same way out.
    if (!m_state.beginWayOut())
        return;
    // A way out whose write was refused leaves the window open for another try.
    struct Taken {
        DialogState &state;
        ~Taken() { state.wayOutAbandoned(); }
    } taken{m_state};
    // The lists are of no use to a dialog being left: the load stops before its next call.
    m_loading.stop();
    // A sequence under way ends first: the opening text is written after it, and nothing of
    // the dialog's is left on the handle when it goes back to the host.
    PressQueue::waitForHandle(m_executor);
    if (m_state.left())
        return;
    leaveWithoutOk();
}

void ZorvSettingsDialog::leaveWithoutOk()
{
    try {
        ui->leResult->clear();
        m_held.putBack();
    } catch (const std::exception &e) {
        const QString said =
            tr("Не удалось вернуть прежние настройки драйвера: %1").arg(QString::fromUtf8(e.what()));
        // The window stays for another try; a driver core that refuses that one too must not
        // hold the host's window for ever, and the host learns that its settings changed.
        if (m_state.putBack() == DialogState::PutBack::Untried) {
            m_state.setPutBack(DialogState::PutBack::RefusedOnce);
            showFailure(said);
            if (!m_state.listsShown() && !m_loading.pending())
                loadMappings(m_loadingJson); // the load stopped for the way out
            return;
        }
        m_state.setPutBack(DialogState::PutBack::GivenUp);
        QMessageBox box(QMessageBox::Critical, tr("Ошибка"), said, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgNotPutBack"));
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    // Hiding takes the focus from a field being edited: that finishes no editing now.
    m_state.leave();
    QDialog::reject();
}

// ---- Remote server -------------------------------------------------------------------------

void ZorvSettingsDialog::updateRemoteNotice(const QString &address)
{
    if (address.isEmpty()) {
        ui->lbRemoteWarning->hide();
        return;
    }
    ui->lbRemoteWarning->setText(
        tr("Все команды драйвера будут перенаправлены на удалённый сервер <%1>, включая настройки каталогов БД и скриптов")
            .arg(address));
    ui->lbRemoteWarning->show();
}

void ZorvSettingsDialog::on_leRemoteAddr_textChanged(const QString &text)
{
    updateRemoteNotice(text);
}

void ZorvSettingsDialog::on_leRemoteAddr_editingFinished()
{
    // Leaving the dialog takes the focus away without the user having finished.
    if (m_state.ending() || !isVisible())
        return;
    press(QStringLiteral("leRemoteAddr"), &ZorvSettingsDialog::changeServer);
}

void ZorvSettingsDialog::changeServer()
{
    // A focus that merely passes (the "Загрузка" notice takes it, late at times) leaves the
    // address the lists came from: nothing to do.
    if (m_state.ending() || ui->leRemoteAddr->text() == m_loadingServerAddr)
        return;
    try {
        Json::Value s = collectedJson();
        s[Key::RemoteServerAddr.toStdString()] = ui->leRemoteAddr->text().toStdString();
        if (writeUnconfirmed(s) && !m_state.ending())
            loadMappings(s);
    } catch (const std::exception &e) {
        if (!m_state.ending())
            showFailure(e);
    }
}

void ZorvSettingsDialog::onListsUnavailable(const QString &e)
{
    m_loadingNotice.close();
    // Left with ОК, Отмена or Escape while the lists loaded: nobody is there to answer, and an
    // answer would undo how the user ended the dialog.
    if (!isVisible())
        return;
    try {
        askAboutServer(e);
    } catch (const std::exception &ex) {
        showFailure(ex);
    }
}

void ZorvSettingsDialog::askAboutServer(const QString &e)
{
    // The server that failed: before any lists came the form holds none, and the settings
    // read at opening name the first server tried, not one given since.
    const QString failedServer = m_loadingServerAddr;

    QMessageBox box(this);
    box.setObjectName(QStringLiteral("msgServerError"));
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(tr("Ошибка"));
    // The address and the driver's text are shown as they are, never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("Не удалось получить настройки от сервера <%1>\nОшибка - %2").arg(failedServer, e));
    QPushButton *quit = box.addButton(QMessageBox::Abort);
    quit->setText(tr("Выйти"));
    QPushButton *otherServer = box.addButton(QMessageBox::Reset);
    otherServer->setText(tr("Другой сервер"));
    QPushButton *localPc = box.addButton(QMessageBox::RestoreDefaults);
    localPc->setText(tr("Локальный ПК"));
    box.setEscapeButton(quit);
    box.exec();

    QString address;
    if (box.clickedButton() == otherServer) {
        bool confirmed = false;
        address = QInputDialog::getText(this, tr("Сервер"), tr("Адрес сервера:"), QLineEdit::Normal,
                                        failedServer, &confirmed);
        if (!confirmed) {
            on_pbtnCancel_clicked();
            return;
        }
        ui->leRemoteAddr->setText(address);
    } else if (box.clickedButton() == localPc) {
        ui->leRemoteAddr->clear();
    } else {
        on_pbtnCancel_clicked();
        return;
    }
    Json::Value s = collectedJson();
    s[Key::RemoteServerAddr.toStdString()] = address.toStdString();
    try {
        if (!writeUnconfirmed(s) || m_state.ending())
            return;
    } catch (const std::exception &ex) {
        if (!m_state.ending())
            showFailure(ex);
        return;
    }
    loadMappings(s);
}
