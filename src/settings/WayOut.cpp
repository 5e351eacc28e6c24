/*
 * Tries to restore the held settings and turns an exception into stay or go, by the refusal an
 * earlier call recorded in DialogState.
 */
#include "WayOut.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <exception>

bool WayOut::putBack(QWidget *window, QString *said)
{
    try {
        m_held.putBack();
        return true;
    } catch (const std::exception &e) {
        *said = QCoreApplication::translate("ZorvSettingsDialog", "Не удалось вернуть прежние настройки драйвера: %1")
                    .arg(QString::fromUtf8(e.what()));
    }
    if (m_state.putBack() == DialogState::PutBack::Untried) {
        m_state.setPutBack(DialogState::PutBack::RefusedOnce);
        return false;
    }
    // The host learns that its settings changed (ZorvSettingsDialog::settingsNotPutBack).
    m_state.setPutBack(DialogState::PutBack::GivenUp);
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("ZorvSettingsDialog", "Ошибка"), *said,
                    QMessageBox::Ok, window);
    box.setObjectName(QStringLiteral("msgNotPutBack"));
    // The exception's text is shown literally; Qt's default format would render anything in it
    // that resembles markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // True despite the failure: reject() then closes the dialog, and GivenUp stays readable
    // through settingsNotPutBack().
    return true;
}
