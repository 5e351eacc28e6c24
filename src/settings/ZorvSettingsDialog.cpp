// The properties dialog: window, binding of the form, loading of the lists, check, apply, server.
#include "ZorvSettingsDialog.h"

#include "ui_ZorvSettingsDialog.h"

#include "DeviceSession.h"

#include "driver/ChoiceList.h"
#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "driver/SettingsKeys.h"
#include "platform/SerialDeviceWatcher.h"
#include "platform/KeyboardUse.h"


#include <QFileDialog>
#include <QGuiApplication>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolButton>

ZorvSettingsDialog::ZorvSettingsDialog(libzorv_handle handle, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ZorvSettingsDialog>())
    , m_handle(handle)
    , m_executor(handle)
{
    startOpeningRead();
    ui->setupUi(this);
    if (!m_openingRead)
        showFailure(m_openingFailure);
    // The folder icon comes from a resource another module of the process may provide;
    // without it the buttons show their text.
    for (QToolButton *button : {ui->btnDocJournalPathOpenDialog, ui->btnScriptsPathOpenDialog}) {
        if (button->icon().availableSizes().isEmpty())
            button->setIcon(QIcon());
    }

    ui->label_5->hide();
    ui->label_14->hide();
    ui->leUserPassword->hide();
    ui->leAccessPassword->hide();

    registerSettingsMetaType();

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->lbRemoteWarning->hide();
    // Enter there takes the address in (it may reload the lists) and leaves the dialog open.
    keyboard::keepEnterInField(ui->leRemoteAddr);
    keyboard::keepFocusInView(ui->scrollArea);

    connect(this, &ZorvSettingsDialog::getSettingsError, this, &ZorvSettingsDialog::onGetSettingsErrorEmmited);
    connect(this, &ZorvSettingsDialog::mappingLoaded, this, &ZorvSettingsDialog::onMappingLoaded);

    QTimer::singleShot(0, this, &ZorvSettingsDialog::afterWindowsShown);

    fitToScreen();
}

ZorvSettingsDialog::~ZorvSettingsDialog()
{
    // Destroyed before its event loop ran: the opening task still uses this object.
    m_opening.waitForFinished();
    // Destroyed without being left (its parent went away): what it wrote is undone as a way
    // out without ОК would undo it.
    if (m_leaving || !m_written || !m_openingRead)
        return;
    try {
        writeSettingsText(m_handle, m_openingText);
    } catch (const std::exception &) {
        // nobody is left to be told
    }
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

// ---- Binding -------------------------------------------------------------------------------

void ZorvSettingsDialog::showSettings(const Settings &s)
{
    ui->leRemoteAddr->setText(s.remoteServerAddr());
    updateRemoteNotice(s.remoteServerAddr());
    ui->spinRemoteConnectionTimeout->setValue(s.remoteServerConnectionTimeout());
    selectItem(ui->cmbModel, QString::number(s.model()));
    selectItem(ui->cmbBaudrate, QString::number(s.baudRate()));
    selectItem(ui->cmbComFile, s.comFile());
    selectItem(ui->cmbPort, QString::number(s.port()));
    selectItem(ui->cmbUsbDevicePath, s.usbDevicePath());
    selectItem(ui->cmbOfdChannel, QString::number(s.ofdChannel()));
    ui->leAccessPassword->setText(s.accessPassword());
    ui->leUserPassword->setText(s.userPassword());
    ui->leIPAddress->setText(s.ipAddress());
    ui->spinIPPort->setValue(s.ipPort());
    ui->leMACAddress->setText(s.macAddress().isEmpty() ? QStringLiteral("00:00:00:00:00:00") : s.macAddress());
    ui->leScriptsPath->setText(s.scriptsPath());
    ui->cbUseDocumentsJournal->setChecked(s.useDocumentsJournal());
    setDocumentsJournalEnabled(s.useDocumentsJournal());
    ui->leDocumentsJournalPath->setText(s.documentsJournalPath());
    ui->cbAutoReconnect->setChecked(s.autoReconnect());
    ui->cbInvertCashDrawerStatus->setChecked(s.invertCashDrawerStatus());
    ui->cbValidateMarksWithFnmOnly->setChecked(s.validateMarksWithFnmOnly());
    ui->cbAutoMeasurementUnit->setChecked(s.autoMeasurementUnit());
    selectItem(ui->cmbSilentReboot, QString::number(s.silentReboot()));
    ui->cbAutoTimeSync->setChecked(s.autoTimeSync());
    // 1440 minutes or more is no time of day: the time edit ignores the invalid time.
    ui->teAutoTimeSync->setTime(QTime(s.autoTimeSyncTime() / 60, s.autoTimeSyncTime() % 60));
    selectItem(ui->cmbMergeReceiptItems, QString::number(s.mergeReceiptItems()));
    selectItem(ui->cmbTimeZone, QString::number(s.timeZone()));
    ui->cbUseCommodityNameForAdvance->setChecked(s.useCommodityNameForAdvance());
}

Settings ZorvSettingsDialog::collectSettings() const
{
    Settings s; // the serial frame (bits, stop bits, parity) keeps the defaults: it has no widget
    s.setRemoteServerAddr(ui->leRemoteAddr->text());
    s.setRemoteServerConnectionTimeout(ui->spinRemoteConnectionTimeout->value());
    s.setModel(currentKeyNumber(ui->cmbModel));
    s.setBaudRate(currentKeyNumber(ui->cmbBaudrate));
    s.setComFile(collectedComFile());
    s.setPort(currentKeyNumber(ui->cmbPort));
    s.setUsbDevicePath(ui->cmbUsbDevicePath->currentData().toString());
    s.setOfdChannel(currentKeyNumber(ui->cmbOfdChannel));
    s.setAccessPassword(ui->leAccessPassword->text());
    s.setUserPassword(ui->leUserPassword->text());
    s.setIpAddress(ui->leIPAddress->text());
    s.setIpPort(ui->spinIPPort->value());
    s.setMacAddress(ui->leMACAddress->text());
    s.setScriptsPath(ui->leScriptsPath->text());
    s.setUseDocumentsJournal(ui->cbUseDocumentsJournal->isChecked());
    s.setDocumentsJournalPath(ui->leDocumentsJournalPath->text());
    s.setAutoReconnect(ui->cbAutoReconnect->isChecked());
    s.setInvertCashDrawerStatus(ui->cbInvertCashDrawerStatus->isChecked());
    s.setValidateMarksWithFnmOnly(ui->cbValidateMarksWithFnmOnly->isChecked());
    s.setAutoMeasurementUnit(ui->cbAutoMeasurementUnit->isChecked());
    s.setSilentReboot(currentKeyNumber(ui->cmbSilentReboot));
    s.setAutoTimeSync(ui->cbAutoTimeSync->isChecked());
    s.setAutoTimeSyncTime(ui->teAutoTimeSync->time().hour() * 60 + ui->teAutoTimeSync->time().minute());
    s.setMergeReceiptItems(currentKeyNumber(ui->cmbMergeReceiptItems));
    s.setTimeZone(currentKeyNumber(ui->cmbTimeZone));
    s.setUseCommodityNameForAdvance(ui->cbUseCommodityNameForAdvance->isChecked());
    return s;
}

Json::Value ZorvSettingsDialog::collectedJson() const
{
    if (!m_listsLoaded)
        return m_shownJson;
    return settingsWithChanges(m_shownJson, m_shownSettings, collectSettings());
}

Settings ZorvSettingsDialog::formSettings() const
{
    return Settings(collectedJson());
}

bool ZorvSettingsDialog::writeToHandle(const Json::Value &settings, Write write)
{
    if (!aboutToWrite(write))
        return false;
    writeSettings(m_handle, settings);
    return true;
}

bool ZorvSettingsDialog::aboutToWrite(Write write)
{
    // Settings unreadable at opening may be readable now (a passing failure): what the driver
    // core holds before the first write is what leaving without ОК must give back.
    if (!m_openingRead && !m_written) {
        const libzorv_handle handle = m_handle;
        const SettingsReading reading = onHandle([handle] { return readSettingsText(handle); });
        if (reading.ok()) {
            m_openingText = reading.text;
            m_openingRead = true;
        } else if (write != Write::Confirmed) {
            // Nothing could put them back: the form (the defaults) must not replace settings the
            // driver core holds unless the user says so with ОК.
            showFailure(tr("%1. Показанные настройки записываются только кнопкой «ОК».").arg(reading.failure));
            return false;
        }
    }
    // Counted before the call: a refused write may still have changed something.
    m_written = true;
    return true;
}

void ZorvSettingsDialog::selectItem(QComboBox *combo, const QString &key)
{
    const int index = combo->findData(key);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(key); // no effect unless the combo accepts typed text
}

int ZorvSettingsDialog::currentKeyNumber(const QComboBox *combo)
{
    bool ok = false;
    const int value = combo->currentData().toString().toInt(&ok);
    return ok ? value : 0;
}

QString ZorvSettingsDialog::collectedComFile() const
{
    const QComboBox *combo = ui->cmbComFile;
    const int index = combo->currentIndex();
    if (index >= 0 && combo->currentText() == combo->itemText(index))
        return combo->itemData(index).toString();
    return combo->currentText();
}

// ---- Widget rules --------------------------------------------------------------------------

void ZorvSettingsDialog::on_cmbPort_currentIndexChanged(int index)
{
    bool ok = false;
    int kind = ui->cmbPort->itemData(index).toString().toInt(&ok);
    if (!ok)
        kind = 0;
    ui->cmbBaudrate->setEnabled(kind == 0);
    ui->cmbComFile->setEnabled(kind == 0);
    ui->cmbUsbDevicePath->setEnabled(kind == 1);
    ui->leIPAddress->setEnabled(kind == 2);
    ui->spinIPPort->setEnabled(kind == 2);
    ui->leMACAddress->setEnabled(kind == 3);
}

void ZorvSettingsDialog::on_cbUseDocumentsJournal_toggled(bool checked)
{
    setDocumentsJournalEnabled(checked);
}

void ZorvSettingsDialog::on_cbAutoTimeSync_toggled(bool checked)
{
    setTimeSyncEnabled(checked);
}

void ZorvSettingsDialog::on_cmbComFile_currentIndexChanged(int index)
{
    m_rememberedSerialPort = ui->cmbComFile->itemData(index);
}

void ZorvSettingsDialog::setDocumentsJournalEnabled(bool enabled)
{
    ui->leDocumentsJournalPath->setEnabled(enabled);
    ui->btnDocJournalPathOpenDialog->setEnabled(enabled);
}

void ZorvSettingsDialog::setTimeSyncEnabled(bool enabled)
{
    ui->teAutoTimeSync->setEnabled(enabled);
    ui->lbAutoTimeSync->setEnabled(enabled);
}

void ZorvSettingsDialog::on_btnDocJournalPathOpenDialog_clicked()
{
    try {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Сохранять документы в БД"), QString(),
            tr("Файлы БД (*.db *.sdb *.sqlite *.db3 *.s3db *.sqlite3 *.sl3 *.db2 *.s2db *.sqlite2 *.sl);;Все файлы (*.*)"),
            nullptr, QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            ui->leDocumentsJournalPath->setText(path);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::on_btnScriptsPathOpenDialog_clicked()
{
    try {
        const QString path = QFileDialog::getExistingDirectory(this, tr("Открыть каталог скриптов"), QString(),
                                                               QFileDialog::ShowDirsOnly);
        if (!path.isEmpty())
            ui->leScriptsPath->setText(path);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

// ---- Loading -------------------------------------------------------------------------------

void ZorvSettingsDialog::startOpeningRead()
{
    // The settings first, in place: everything the form does before the lists come needs them.
    const SettingsReading reading = readSettingsText(m_handle);
    m_openingRead = reading.ok();
    m_openingText = reading.text;
    m_openingFailure = reading.failure;
    // Settings that cannot be read are shown as the defaults, and never written back.
    m_shownJson = reading.ok() ? reading.object : Settings().toJson();
    m_loadingJson = m_shownJson;
    m_loadingServerAddr = Settings(m_shownJson).remoteServerAddr();
    // A server's lists come with the notice of loading, once the window is up.
    if (!m_loadingServerAddr.isEmpty())
        return;
    ++m_loadsPending;
    m_openingStarted = true;
    m_opening = QtConcurrent::run(&libraryThreadPool(), [this] {
        readListsAtOpening();
        // Posted before the task ends: often handled before the window's first paint.
        QMetaObject::invokeMethod(this, [this] { applyOpening(); }, Qt::QueuedConnection);
    });
}

void ZorvSettingsDialog::readListsAtOpening()
{
    try {
        const std::lock_guard<std::mutex> lock(m_handleCalls);
        m_openingLists = readChoiceTexts();
        m_openingListsRead = true;
    } catch (const std::exception &e) {
        m_openingListsFailure = QString::fromUtf8(e.what());
    } catch (...) {
        m_openingListsFailure = QString::fromUtf8(UnknownException().what());
    }
}

void ZorvSettingsDialog::applyOpening()
{
    if (m_openingApplied || !m_openingStarted)
        return;
    m_openingApplied = true;
    struct Done {
        int &pending;
        ~Done() { --pending; }
    } done{m_loadsPending};
    try {
        if (m_openingListsRead)
            emitMappingLoaded(Settings(m_loadingJson), m_openingLists);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::afterWindowsShown()
{
    try {
        if (!m_openingStarted) {
            loadMappings(m_shownJson);
            return;
        }
        waitInEventLoop(m_opening);
        applyOpening();
        if (!m_openingListsRead)
            emit getSettingsError(m_openingListsFailure);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::loadMappings(const Json::Value &settings)
{
    const Settings s(settings);
    const bool remote = !s.remoteServerAddr().isEmpty();
    if (remote) {
        if (!m_waitBox) {
            m_waitBox = new QMessageBox(QMessageBox::Information, tr("Загрузка"),
                                        tr("Производится загрузка данных для отображения настроек"),
                                        QMessageBox::NoButton, this);
            m_waitBox->setObjectName(QStringLiteral("msgLoading"));
            // Said once more, or the box adds an OK button of its own when it is shown.
            m_waitBox->setStandardButtons(QMessageBox::NoButton);
        }
        m_waitBox->show();
    }
    m_loadingServerAddr = s.remoteServerAddr();
    m_loadingJson = settings;

    // The dialog keeps painting and reacting while the pool works. The task's result signal is
    // posted before its end, so it has been handled when the wait returns.
    ++m_loadsPending;
    struct Done {
        int &pending;
        ~Done() { --pending; }
    } done{m_loadsPending};
    runOffGuiThread([this, s] { fetchMappings(s); });

    if (remote)
        m_waitBox->accept();
}

void ZorvSettingsDialog::fetchMappings(const Settings &s)
{
    const std::lock_guard<std::mutex> lock(m_handleCalls);
    try {
        const ChoiceTexts t = readChoiceTexts();
        emitMappingLoaded(s, t);
    } catch (const std::exception &e) {
        emit getSettingsError(QString::fromUtf8(e.what()));
    } catch (...) {
        emit getSettingsError(QString::fromUtf8(UnknownException().what()));
    }
}

ZorvSettingsDialog::ChoiceTexts ZorvSettingsDialog::readChoiceTexts() const
{
    ChoiceTexts t;
    callChecked(m_handle, libzorv_get_remote_server_info);
    t.os = readParamString(m_handle, Param::ServerOs);
    t.timeZones = readMapping(m_handle, Key::TimeZone);
    t.receiptItems = readMapping(m_handle, Key::MergeReceiptItems);
    t.reboot = readMapping(m_handle, Key::SilentReboot);
    t.ofds = readMapping(m_handle, Key::OfdChannel);
    t.brs = readMapping(m_handle, Key::BaudRate);
    t.usbs = readMapping(m_handle, Key::UsbDevicePath);
    t.coms = readMapping(m_handle, Key::ComFile);
    t.ports = readMapping(m_handle, Key::Port);
    t.models = readMapping(m_handle, Key::Model);
    return t;
}

void ZorvSettingsDialog::emitMappingLoaded(const Settings &s, const ChoiceTexts &t)
{
    emit mappingLoaded(s, t.os, t.models, t.ports, t.coms, t.usbs, t.brs, t.ofds, t.reboot, t.receiptItems,
                       t.timeZones);
}

void ZorvSettingsDialog::onMappingLoaded(const Settings &s, const QString &os, const QString &models,
                                         const QString &ports, const QString &coms, const QString &usbs,
                                         const QString &brs, const QString &ofds, const QString &reboot,
                                         const QString &receiptItems, const QString &timeZones)
{
    try {
        showLists(os, models, ports, coms, usbs, brs, ofds, reboot, receiptItems, timeZones);
        showSettings(s);
        m_shownJson = m_loadingJson;
        m_shownSettings = collectSettings();
        m_listsLoaded = true;
        watchSerialDevices();
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::showLists(const QString &os, const QString &models, const QString &ports,
                                   const QString &coms, const QString &usbs, const QString &brs, const QString &ofds,
                                   const QString &reboot, const QString &receiptItems, const QString &timeZones)
{
    fillList(ui->cmbModel, models);
    fillList(ui->cmbBaudrate, brs);
    fillList(ui->cmbComFile, coms);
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

    const bool singleUsb = ui->cmbUsbDevicePath->count() == 1;
    ui->lbUsbDevicePath->setVisible(!singleUsb);
    ui->cmbUsbDevicePath->setVisible(!singleUsb);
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
    // A load in progress fills the list itself; a load or a check has the handle in use.
    if (m_loadsPending > 0 || m_busy || m_refreshingPorts)
        return;
    // From a server the list comes over the network: the window keeps painting meanwhile.
    QString list;
    m_refreshingPorts = true;
    try {
        const libzorv_handle handle = m_handle;
        list = onHandle([handle] { return readMapping(handle, Key::ComFile); });
    } catch (const std::exception &) {
        m_refreshingPorts = false;
        return; // the list stays as it was
    }
    m_refreshingPorts = false;
    // A load started meanwhile brings its own list; a dialog being left needs none.
    if (m_loadsPending > 0 || m_leaving)
        return;
    // Where names can be typed, the shown text may be one typed over the remembered item or one
    // kept by an earlier refresh: that is what the form holds and what must survive.
    const QString kept =
        ui->cmbComFile->isEditable() ? collectedComFile() : m_rememberedSerialPort.toString();
    fillList(ui->cmbComFile, list);
    selectItem(ui->cmbComFile, kept);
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

void ZorvSettingsDialog::on_pbtnCheckConnection_clicked()
{
    ui->leResult->clear();
    try {
        const Json::Value settings = collectedJson();
        if (!aboutToWrite())
            return;
        const libzorv_handle handle = m_handle;
        const DeviceState state =
            whileBusy(tr("Проверка связи..."), [handle, settings] { return checkConnection(handle, settings); });
        raise();
        const QString mode = state.fiscal ? tr("ФИСК.") : tr("НЕФИСК.");
        ui->leResult->setText(tr("%1, №%2, версия: %3, %4").arg(state.name, state.serial, state.version, mode));
        ui->leResult->setCursorPosition(0);
        if (modelDiffers(settings, state.model)) {
            QMessageBox::warning(this, tr("Внимание!"),
                                 tr("Выбранная модель отличается от определенной. Пожалуйста, проверьте настройки."),
                                 QMessageBox::Ok);
        }
    } catch (const std::exception &e) {
        raise();
        showFailure(e);
    }
}

// ---- Busy with the device ------------------------------------------------------------------

void ZorvSettingsDialog::setBusy(bool busy, const QString &step)
{
    m_busy = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        ui->leResult->setText(step);
        m_busyStep = step;
        m_busyFocus = QApplication::focusWidget();
        m_busyDisabled.clear();
        for (QWidget *w : std::initializer_list<QWidget *>{ui->pbtnPortsWithDvcSearch, ui->pbtnCheckConnection,
                                                           ui->pbtnEcrParams, ui->pbtnAbout, ui->pbtnCancel,
                                                           ui->pbtnOk, ui->leRemoteAddr}) {
            if (w->isEnabled()) {
                w->setEnabled(false);
                m_busyDisabled << w;
            }
        }
        const int round = ++m_busyRound;
        QTimer::singleShot(500, this, [this, round, step] {
            if (m_busy && round == m_busyRound)
                showProgressWindow(step);
        });
        return;
    }
    delete m_progress;
    if (ui->leResult->text() == m_busyStep)
        ui->leResult->clear();
    for (QWidget *w : qAsConst(m_busyDisabled))
        w->setEnabled(true);
    m_busyDisabled.clear();
    if (m_busyFocus && m_busyFocus->window() == this && m_busyFocus->isEnabled())
        m_busyFocus->setFocus();
    m_busyFocus = nullptr;
    QApplication::restoreOverrideCursor();
}

void ZorvSettingsDialog::showProgressWindow(const QString &step)
{
    auto *progress = new QProgressDialog(step, QString(), 0, 0, this);
    progress->setObjectName(QStringLiteral("progressDriverCall"));
    progress->setWindowTitle(tr("Подождите"));
    // The dialog's buttons are disabled meanwhile; the window only says that work goes on.
    progress->setWindowModality(Qt::NonModal);
    progress->setCancelButton(nullptr);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
    m_progress = progress;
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
    ui->leResult->clear();
    try {
        writeToHandle(collectedJson(), Write::Confirmed);
    } catch (const std::exception &e) {
        showFailure(e);
        return;
    }
    m_leaving = true;
    accept();
}

void ZorvSettingsDialog::on_pbtnCancel_clicked()
{
    reject();
}

void ZorvSettingsDialog::reject()
{
    // A driver call sequence is running on the handle; the way out opens again when it ends.
    if (m_busy)
        return;
    try {
        ui->leResult->clear();
        if (m_written && m_openingRead) {
            writeSettingsText(m_handle, m_openingText);
            m_written = false;
        }
    } catch (const std::exception &e) {
        showFailure(e);
        // The window stays for another try; a driver core that refuses that one too must not
        // hold the host's window for ever.
        if (!m_restoreRefused) {
            m_restoreRefused = true;
            return;
        }
    }
    // Hiding takes the focus from a field being edited: that finishes no editing now.
    m_leaving = true;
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
    // Leaving the dialog, or a driver call that disables the field, takes the focus away
    // without the user having finished. A focus that merely passes (the "Загрузка" notice
    // takes it, late at times) leaves the address the lists came from: nothing to do.
    if (m_leaving || m_busy || !isVisible())
        return;
    if (ui->leRemoteAddr->text() == m_loadingServerAddr)
        return;
    try {
        Json::Value s = collectedJson();
        s[Key::RemoteServerAddr.toStdString()] = ui->leRemoteAddr->text().toStdString();
        if (writeToHandle(s))
            loadMappings(s);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::onGetSettingsErrorEmmited(const QString &e)
{
    if (m_waitBox && m_waitBox->isVisible())
        m_waitBox->reject();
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
    box.setTextFormat(Qt::RichText);
    // The address stands in angle brackets, which rich text would take for a tag and hide.
    box.setText(tr("Не удалось получить настройки от сервера &lt;%1&gt;<br>Ошибка - <b>%2</b>")
                    .arg(failedServer.toHtmlEscaped(), e.toHtmlEscaped()));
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
        if (!writeToHandle(s))
            return;
    } catch (const std::exception &ex) {
        showFailure(ex);
        return;
    }
    loadMappings(s);
}
