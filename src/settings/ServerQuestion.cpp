#include "ServerQuestion.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ZorvSettingsDialog", text);
}

} // namespace

ServerQuestion::Reply ServerQuestion::ask(QWidget *parent, const QString &failedServer, const QString &error)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("msgServerError"));
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(tr("Ошибка"));
    // The address and the driver's text are shown as they are, never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("Не удалось получить настройки от сервера <%1>\nОшибка - %2").arg(failedServer, error));
    QPushButton *quit = box.addButton(QMessageBox::Abort);
    quit->setText(tr("Выйти"));
    QPushButton *otherServer = box.addButton(QMessageBox::Reset);
    otherServer->setText(tr("Другой сервер"));
    QPushButton *localPc = box.addButton(QMessageBox::RestoreDefaults);
    localPc->setText(tr("Локальный ПК"));
    box.setEscapeButton(quit);
    box.exec();

    Reply reply;
    if (box.clickedButton() == localPc) {
        reply.answer = Answer::LocalPc;
    } else if (box.clickedButton() == otherServer) {
        bool confirmed = false;
        reply.address = QInputDialog::getText(parent, tr("Сервер"), tr("Адрес сервера:"), QLineEdit::Normal,
                                              failedServer, &confirmed);
        reply.answer = confirmed ? Answer::OtherServer : Answer::Leave;
    }
    return reply;
}
