// The properties dialog's work with the device: the connection check, the parameters on an
// open connection, and the search that fills the channel fields.
#include "ZorvSettingsDialog.h"

#include "ui_ZorvSettingsDialog.h"

#include "driver/DriverCalls.h"
#include "driver/SettingsKeys.h"
#include "params/ZorvParamsDialog.h"
#include "platform/BusyCursor.h"
#include "search/PortKeys.h"
#include "search/SearchThreads.h"
#include "search/ZorvSearchDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// A yes/no question without parent; "Нет" also answers Enter, Escape and the window's close,
// so that only a deliberate "Да" goes on with a doubtful device.
bool askToGoOn(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, ZorvSettingsDialog::tr("Внимание!"), text);
    QPushButton *yes = box.addButton(ZorvSettingsDialog::tr("Да"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(ZorvSettingsDialog::tr("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

// ---- Connection check ----------------------------------------------------------------------

void ZorvSettingsDialog::on_pbtnCheckConnection_clicked()
{
    press(QStringLiteral("pbtnCheckConnection"), &ZorvSettingsDialog::checkConnection);
}

void ZorvSettingsDialog::checkConnection()
{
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

// ---- Parameters and search -----------------------------------------------------------------

void ZorvSettingsDialog::on_pbtnEcrParams_clicked()
{
    press(QStringLiteral("pbtnEcrParams"), &ZorvSettingsDialog::openParameters);
}

void ZorvSettingsDialog::openParameters()
{
    try {
        const Json::Value settings = collectedJson();
        if (!mayWrite())
            return;
        const DeviceState state = whileBusy(tr("Подключение к ККТ..."), [&] { return m_session.open(settings); });
        const bool goOn = !m_state.ending()
            && (!state.blocked
                || askToGoOn(QMessageBox::Critical,
                             tr("ККТ заблокирована.\n\nПараметры могут отображаться некорректно, а их изменение "
                                "может привести к неизвестным последствиям.\n\nПродолжить?")))
            && (!modelDiffers(settings, state.model)
                || askToGoOn(QMessageBox::Warning, tr("Выбранная модель отличается от определенной. Продолжить?")));
        if (!goOn) {
            m_session.close();
            return;
        }
        runParametersDialog();
    } catch (const std::exception &e) {
        if (!m_state.ending())
            showFailure(e);
    }
}

void ZorvSettingsDialog::runParametersDialog()
{
    try {
        ZorvParamsDialog params(m_executor, this);
        params.exec();
    } catch (...) {
        m_session.close();
        throw;
    }
    // The parameters may have changed settings that the driver core reports back: the form
    // shows them. Leaving without ОК still restores the settings of the opening.
    const SettingsReading reading = whileBusy(tr("Подключение к ККТ..."), [this] { return m_session.readBackAndClose(); });
    if (m_state.ending())
        return;
    if (!reading.ok()) {
        showFailure(reading.failure);
        return;
    }
    showSettings(Settings(reading.object));
    m_shownJson = reading.object;
    m_shownSettings = collectSettings();
}

void ZorvSettingsDialog::on_pbtnPortsWithDvcSearch_clicked()
{
    press(QStringLiteral("pbtnPortsWithDvcSearch"), &ZorvSettingsDialog::openSearch);
}

void ZorvSettingsDialog::openSearch()
{
    try {
        const QString server = formSettings().remoteServerAddr();
        // The search reads through a handle of its own; the executor keeps that off the GUI
        // thread and in turn with the dialog's other work, which a way out waits for. The result
        // line keeps what it said: the search may be left without a choice. A search left by
        // Escape ends its probes first, or the new one would find their ports busy.
        const SearchChannels channels = [&] {
            const platform::BusyCursor busy;
            return m_executor.run([server](libzorv_handle) {
                blockUntilSearchThreadsDone();
                return SearchChannels::read(server);
            });
        }();
        if (m_state.ending())
            return;
        ZorvSearchDialog search(channels, server, this);
        if (search.exec() != QDialog::Accepted)
            return;
        ui->leResult->clear(); // what it said was about the device before
        takeSearchResult(search.selectedSettings());
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void ZorvSettingsDialog::takeSearchResult(const QMap<QString, QString> &found)
{
    // Every field the result fills is written as the form then shows it, also where it shows
    // what it showed before: the settings read may hold another value behind the same item.
    QStringList taken{Key::Model};
    takeItem(ui->cmbModel, found.value(Key::Model));
    const QString port = found.value(Key::Port);
    if (port == PortKey::Serial) {
        takeItem(ui->cmbPort, port);
        takeItem(ui->cmbComFile, found.value(Key::ComFile));
        takeItem(ui->cmbBaudrate, found.value(Key::BaudRate));
        taken << Key::Port << Key::ComFile << Key::BaudRate;
    } else if (port == PortKey::Usb) {
        takeItem(ui->cmbPort, port);
        takeItem(ui->cmbUsbDevicePath, found.value(Key::UsbDevicePath));
        takeItem(ui->cmbBaudrate, found.value(Key::BaudRate));
        showUsbRow();
        taken << Key::Port << Key::UsbDevicePath << Key::BaudRate;
    } else if (port == PortKey::Tcp) {
        takeItem(ui->cmbPort, port);
        ui->leIPAddress->setText(found.value(Key::IPAddress));
        ui->spinIPPort->setValue(static_cast<int>(qMin(found.value(Key::IPPort).toUInt(), 65535u)));
        taken << Key::Port << Key::IPAddress << Key::IPPort;
    }
    takeAsShown(taken);
}

