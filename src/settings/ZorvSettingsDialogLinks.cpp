// The buttons of the properties dialog that open the search, parameters and About dialogs.
#include "ZorvSettingsDialog.h"
#include "ui_ZorvSettingsDialog.h"

#include "about/DialogAbout.h"
#include "driver/DriverCalls.h"
#include "driver/SettingsKeys.h"
#include "params/ZorvParamsDialog.h"
#include "search/ZorvSearchDialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>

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
    // The buttons are custom ones, so the answer is told by which of them was clicked, not by
    // exec()'s return value. Closing the window counts as the escape button and gives false.
    return box.clickedButton() == yes;
}

} // namespace

// Works with what the form shows now: those settings are written to the handle before it is
// opened. Refusing either question closes the handle again before the parameters dialog is built.
void ZorvSettingsDialog::on_pbtnEcrParams_clicked()
{
    try {
        writeSettings(m_handle, formSettings());
        callChecked(m_handle, libzorv_open);
        queryDeviceState();
        if (deviceBlocked()
            && !askToGoOn(QMessageBox::Critical,
                          tr("ККТ заблокирована.\n\nПараметры могут отображаться некорректно, а их изменение может "
                             "привести к неизвестным последствиям.\n\nПродолжить?"))) {
            callChecked(m_handle, libzorv_close);
            return;
        }
        // A blocked device whose model also differs brings both questions, one after the other.
        if (chosenModelDiffersFrom(foundModel())
            && !askToGoOn(QMessageBox::Warning, tr("Выбранная модель отличается от определенной. Продолжить?"))) {
            callChecked(m_handle, libzorv_close);
            return;
        }
        {
            // The inner block destroys the dialog before the settings are read back through the
            // same handle.
            ZorvParamsDialog params(m_handle, this);
            params.exec();
        }
        // The parameters may have changed settings that the driver core reports back.
        m_loadedSettings = readSettings(m_handle);
        showSettings(m_loadedSettings);
        libzorv_close(m_handle);
    } catch (const std::exception &e) {
        showFailure(e);
        // The result is ignored here: an exception raised inside this handler would leave the slot
        // uncaught.
        libzorv_close(m_handle);
    }
}

void ZorvSettingsDialog::on_pbtnPortsWithDvcSearch_clicked()
{
    try {
        const Settings s = formSettings();
        ZorvSearchDialog search(s.remoteServerAddr(), this);
        if (search.exec() != QDialog::Accepted)
            return;
        takeSearchResult(search.selectedSettings());
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

// Puts a found device into the form's fields. The model is taken whatever the port; after it only
// the fields that go with that port change. With a port other than "0", "1" or "2", or with none,
// the connection fields stay as they were.
void ZorvSettingsDialog::takeSearchResult(const QMap<QString, QString> &found)
{
    selectItem(ui->cmbModel, found.value(Key::Model));
    const QString port = found.value(Key::Port);
    if (port == QLatin1String("0")) {
        selectItem(ui->cmbPort, port);
        selectItem(ui->cmbComFile, found.value(Key::ComFile));
        selectItem(ui->cmbBaudrate, found.value(Key::BaudRate));
    } else if (port == QLatin1String("1")) {
        selectItem(ui->cmbPort, port);
        selectItem(ui->cmbUsbDevicePath, found.value(Key::UsbDevicePath));
        selectItem(ui->cmbBaudrate, found.value(Key::BaudRate));
    } else if (port == QLatin1String("2")) {
        selectItem(ui->cmbPort, port);
        ui->leIPAddress->setText(found.value(Key::IPAddress));
        // The limit is applied while the number is still unsigned, so the cast cannot turn it
        // negative: "70000" becomes 65535. A missing or unreadable number gives 0, which the spin
        // box fits to its own range.
        ui->spinIPPort->setValue(static_cast<int>(qMin(found.value(Key::IPPort).toUInt(), 65535u)));
    }
}

void ZorvSettingsDialog::on_pbtnAbout_clicked()
{
    const QString version = QString::fromUtf8(libzorv_get_version_string());
    DialogAbout about(version, this);
    about.exec();
}
