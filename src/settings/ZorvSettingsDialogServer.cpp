// The properties dialog's remote server: the notice of where the commands go, a new address
// taken in, and the question when a server's lists cannot be had.
#include "ZorvSettingsDialog.h"

#include "ui_ZorvSettingsDialog.h"

#include "ServerQuestion.h"
#include "driver/SettingsKeys.h"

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
    if (ui->leRemoteAddr->text() == m_loadingServerAddr)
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
    const ServerQuestion::Reply reply = ServerQuestion::ask(this, m_loadingServerAddr, e);
    if (reply.answer == ServerQuestion::Answer::Leave) {
        on_pbtnCancel_clicked();
        return;
    }
    ui->leRemoteAddr->setText(reply.address);
    Json::Value s = collectedJson();
    s[Key::RemoteServerAddr.toStdString()] = reply.address.toStdString();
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
