// An insert dialog asked for one answer: opened with open(), so that no event loop of ours runs
// inside the handler that asked, and its answer handed on once it closes.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

// answered(accepted, dialog) runs when the dialog closes, unless context is gone by then; the
// dialog is deleted afterwards.
template <typename Dialog, typename Answered>
void openForOneAnswer(Dialog *dialog, const QString &title, const QObject *context, Answered answered)
{
    dialog->setWindowTitle(title);
    QObject::connect(dialog, &QDialog::finished, context, [dialog, answered](int result) {
        answered(result == QDialog::Accepted, *dialog);
        dialog->deleteLater();
    });
    dialog->open();
}
