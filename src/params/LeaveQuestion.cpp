#include "LeaveQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

QMessageBox *openLeaveQuestion(QWidget *parent, int unsavedCount)
{
    const QString title = parent ? parent->windowTitle() : QString();
    auto *box = new QMessageBox(QMessageBox::Question, title,
                                QCoreApplication::translate("ZorvParamsDialog", "Выйти без сохранения? Изменённых параметров: %1")
                                    .arg(unsavedCount),
                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(QStringLiteral("msgLeaveUnsaved"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Yes)->setText(QCoreApplication::translate("ZorvParamsDialog", "&Да"));
    box->button(QMessageBox::No)->setText(QCoreApplication::translate("ZorvParamsDialog", "&Нет"));
    // The safe answer is the one a stray Enter or Escape gives.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->open();
    return box;
}
