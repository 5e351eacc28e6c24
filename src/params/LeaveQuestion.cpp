#include "LeaveQuestion.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ZorvParamsDialog", text);
}

// Opened with open(), deleted once answered; "Нет" is the default and the Escape answer.
QMessageBox *openQuestion(QWidget *parent, int unsavedCount)
{
    auto *box = new QMessageBox(QMessageBox::Question, parent->windowTitle(),
                                tr("Выйти без сохранения? Изменённых параметров: %1").arg(unsavedCount),
                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(QStringLiteral("msgLeaveUnsaved"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Yes)->setText(tr("&Да"));
    box->button(QMessageBox::No)->setText(tr("&Нет"));
    // The safe answer is the one a stray Enter or Escape gives.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->open();
    return box;
}

} // namespace

LeaveQuestion::LeaveQuestion(QDialog *dialog, QAbstractItemView *view, std::function<int()> unsavedCount)
    : QObject(dialog), m_dialog(dialog), m_view(view), m_unsavedCount(std::move(unsavedCount))
{
    // Left otherwise meanwhile (a caller's reject()): the question goes with the window.
    connect(dialog, &QDialog::finished, this, [this] {
        if (m_question)
            m_question->close();
    });
}

bool LeaveQuestion::mayLeave()
{
    if (m_question) {
        m_question->raise();
        return false;
    }
    // A value still in its editor counts: it is committed as the editor loses the focus.
    QWidget *focus = m_dialog->focusWidget();
    if (focus && focus != m_view && m_view->isAncestorOf(focus))
        m_view->setFocus();
    const int unsaved = m_unsavedCount();
    if (unsaved == 0)
        return true;
    const QPointer<QWidget> hadFocus = m_dialog->focusWidget();
    QMessageBox *question = openQuestion(m_dialog, unsaved);
    m_question = question;
    connect(question, &QDialog::finished, this, [this, question, hadFocus] { onAnswered(question, hadFocus); });
    return false;
}

void LeaveQuestion::onAnswered(QMessageBox *question, const QPointer<QWidget> &hadFocus)
{
    if (question->clickedButton() == question->button(QMessageBox::Yes)) {
        m_dialog->reject();
        return;
    }
    // "Нет": the window as it was, the keys where they were.
    m_dialog->activateWindow();
    if (hadFocus)
        hadFocus->setFocus();
}
