// Asks before the parameters window is left with changes not yet saved: "Да" leaves, "Нет"
// keeps the window as it was.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QDialog;
class QMessageBox;
class QWidget;

class LeaveQuestion : public QObject
{
public:
    // dialog is left with reject() on "Да"; an editor open in view is committed before the
    // changes are counted.
    LeaveQuestion(QDialog *dialog, QAbstractItemView *view, std::function<int()> unsavedCount);

    // True when the window may go now; false while the question is open, opened here or before.
    bool mayLeave();

private:
    void onAnswered(QMessageBox *question, const QPointer<QWidget> &hadFocus);

    QDialog *m_dialog;
    QAbstractItemView *m_view;
    std::function<int()> m_unsavedCount;
    QPointer<QMessageBox> m_question;
};
