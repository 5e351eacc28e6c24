// The properties dialog's form: the binding between a settings record and the widgets, and the
// rules by which the widgets enable one another.
#include "ZorvSettingsDialog.h"

#include "ui_ZorvSettingsDialog.h"

#include "driver/SettingsKeys.h"

#include <QFileDialog>
#include <QTime>

// ---- Binding -------------------------------------------------------------------------------

void ZorvSettingsDialog::showSettings(const Settings &s)
{
    const FormFilling filling(*this);
    ui->leRemoteAddr->setText(s.remoteServerAddr());
    updateRemoteNotice(s.remoteServerAddr());
    ui->spinRemoteConnectionTimeout->setValue(s.remoteServerConnectionTimeout());
    showItem(ui->cmbModel, QString::number(s.model()));
    showItem(ui->cmbBaudrate, QString::number(s.baudRate()));
    showItem(ui->cmbComFile, s.comFile());
    showItem(ui->cmbPort, QString::number(s.port()));
    showItem(ui->cmbUsbDevicePath, s.usbDevicePath());
    showItem(ui->cmbOfdChannel, QString::number(s.ofdChannel()));
    ui->leAccessPassword->setText(s.accessPassword());
    ui->leUserPassword->setText(s.userPassword());
    ui->leIPAddress->setText(s.ipAddress());
    ui->spinIPPort->setValue(s.ipPort());
    // No address shows as none: zeros would name an address that is not what ОК writes.
    ui->leMACAddress->setText(s.macAddress());
    ui->leScriptsPath->setText(s.scriptsPath());
    ui->cbUseDocumentsJournal->setChecked(s.useDocumentsJournal());
    setDocumentsJournalEnabled(s.useDocumentsJournal());
    ui->leDocumentsJournalPath->setText(s.documentsJournalPath());
    ui->cbAutoReconnect->setChecked(s.autoReconnect());
    ui->cbInvertCashDrawerStatus->setChecked(s.invertCashDrawerStatus());
    ui->cbValidateMarksWithFnmOnly->setChecked(s.validateMarksWithFnmOnly());
    ui->cbAutoMeasurementUnit->setChecked(s.autoMeasurementUnit());
    showItem(ui->cmbSilentReboot, QString::number(s.silentReboot()));
    ui->cbAutoTimeSync->setChecked(s.autoTimeSync());
    // 1440 minutes or more is no time of day: the time edit ignores the invalid time.
    ui->teAutoTimeSync->setTime(QTime(s.autoTimeSyncTime() / 60, s.autoTimeSyncTime() % 60));
    showItem(ui->cmbMergeReceiptItems, QString::number(s.mergeReceiptItems()));
    showItem(ui->cmbTimeZone, QString::number(s.timeZone()));
    ui->cbUseCommodityNameForAdvance->setChecked(s.useCommodityNameForAdvance());
    showUsbRow(); // a path the list lacked is an item more
}

void ZorvSettingsDialog::showUsbRow()
{
    // A single USB choice needs no row; a second one, the list's or one the form added, does.
    const bool single = ui->cmbUsbDevicePath->count() == 1;
    ui->lbUsbDevicePath->setVisible(!single);
    ui->cmbUsbDevicePath->setVisible(!single);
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
    if (!m_state.listsShown())
        return m_shownJson;
    return settingsWithChanges(m_shownJson, m_shownSettings, collectSettings());
}

Settings ZorvSettingsDialog::formSettings() const
{
    return Settings(collectedJson());
}

QString ZorvSettingsDialog::formNow() const
{
    try {
        return QString::fromStdString(collectedJson().toStyledString());
    } catch (const std::exception &) {
        return QString(); // nothing to tell apart: a second press is taken as a repeat
    }
}

bool ZorvSettingsDialog::writeUnconfirmed(const Json::Value &settings)
{
    QString why;
    if (m_held.write(settings, HeldSettings::Write::Unconfirmed, &why))
        return true;
    showFailure(why);
    return false;
}

bool ZorvSettingsDialog::mayWrite()
{
    QString why;
    if (m_held.aboutToWrite(HeldSettings::Write::Unconfirmed, &why))
        return true;
    showFailure(why);
    return false;
}

void ZorvSettingsDialog::selectItem(QComboBox *combo, const QString &key)
{
    const int index = combo->findData(key);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(key); // no effect unless the combo accepts typed text
}

void ZorvSettingsDialog::showItem(QComboBox *combo, const QString &key)
{
    // A list that could not be read stays empty.
    if (combo->count() > 0)
        addMissingItem(combo, key);
    selectShown(combo, key);
}

void ZorvSettingsDialog::selectShown(QComboBox *combo, const QString &key)
{
    // No value (a USB path never chosen) shows as no item: the list's first would be written
    // as read, that is empty, while the form named a device.
    if (key.isEmpty() && !combo->isEditable() && combo->findData(key) < 0)
        combo->setCurrentIndex(-1);
    else
        selectItem(combo, key);
}

void ZorvSettingsDialog::takeItem(QComboBox *combo, const QString &key)
{
    if (!key.isEmpty())
        showItem(combo, key);
}

void ZorvSettingsDialog::takeAsShown(const QStringList &keys)
{
    // Before the lists the form is empty and what is written is the settings read.
    if (!m_state.listsShown())
        return;
    const Json::Value collected = collectSettings().toJson();
    Json::Value shown = m_shownSettings.toJson();
    for (const QString &key : keys) {
        const std::string name = key.toStdString();
        m_shownJson[name] = collected[name];
        shown[name] = collected[name];
    }
    m_shownSettings = Settings(shown);
}

void ZorvSettingsDialog::watchChannelFields()
{
    const auto changed = [this] { onChannelFieldChanged(); };
    for (QComboBox *combo : {ui->cmbModel, ui->cmbPort, ui->cmbComFile, ui->cmbBaudrate, ui->cmbUsbDevicePath})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ui->cmbComFile, &QComboBox::editTextChanged, this, changed);
    connect(ui->leIPAddress, &QLineEdit::textChanged, this, changed);
    connect(ui->leMACAddress, &QLineEdit::textChanged, this, changed);
    connect(ui->spinIPPort, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
}

void ZorvSettingsDialog::onChannelFieldChanged()
{
    // What the check said was about the device the form named before.
    if (m_fillingForm == 0)
        ui->leResult->clear();
}

void ZorvSettingsDialog::addMissingItem(QComboBox *combo, const QString &key)
{
    // An empty text is no value (a USB path never chosen); a combo that takes typed text shows
    // the value as its text instead.
    if (combo->findData(key) < 0 && !combo->isEditable() && !key.isEmpty())
        combo->addItem(key, key);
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

