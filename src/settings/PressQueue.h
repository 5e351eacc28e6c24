// The presses of the properties dialog that use the host's handle, acted on one at a time in
// the order they came: a press that comes while a call sequence runs, or while another press
// acts, waits (busy cursor, the window painting) and then acts on the form as it is by then.
#pragma once

#include <QString>

#include <deque>
#include <functional>

class HandleExecutor;

class PressQueue
{
public:
    // form gives what the form shows now, as the presses compare it.
    PressQueue(HandleExecutor &executor, std::function<QString()> form);

    // Acts at once when nothing runs, else after everything handed to the executor before and
    // the presses before it. A press of a button whose earlier press still waits is ignored
    // (that one acts on the form as it will be); so is one whose earlier press acts on a form
    // that has not changed since. The action catches what it throws.
    void press(const QString &button, std::function<void()> action);

    // Waits in an event loop until the executor has nothing left and what it posted back has
    // been handled; the cursor says so meanwhile.
    static void waitForHandle(HandleExecutor &executor);

private:
    struct Press {
        QString button;
        std::function<void()> action;
    };
    bool alreadyMade(const QString &button) const;

    HandleExecutor &m_executor;
    std::function<QString()> m_form;
    std::deque<Press> m_waiting;
    QString m_acting;     // the button whose press acts now
    QString m_actingForm; // what the form showed when it began
    bool m_draining = false;
};
