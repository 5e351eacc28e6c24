// Keeps a long job from looking frozen: once it has run for a while, a modal progress dialog
// shows how far it got, until the guard goes out of scope. A job that can stop offers "Отмена"
// (Escape and closing the window do the same); one that cannot offers nothing, and Escape and
// closing do nothing. The job itself runs off the GUI thread and reaches the guard only
// through its StepReport.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QProgressDialog;
class QWidget;

// What a job off the GUI thread holds of its progress window: the steps it has done go to the
// window by queued calls, and the user's "Отмена" comes back through a shared flag, so that no
// widget is touched off the GUI thread. Copies share one state; a default one reports nowhere
// and is never cancelled.
class StepReport
{
public:
    StepReport();
    // Any thread: tells the window (at most every few tens of milliseconds, and always at the
    // last step); false once the user cancelled.
    bool step(int done, int total) const;
    bool cancelled() const;
    // Any thread: the job stops at its next step (the window that offered it was closed, say).
    void cancel() const;

private:
    friend class ProgressGuard;
    struct State;
    std::shared_ptr<State> m_state;
};

class ProgressGuard : public QObject
{
public:
    enum class Cancel { NotOffered, Offered };
    static constexpr int kDefaultDelayMs = 500;

    // labelFormat takes %1 for the steps done and %2 for all steps.
    ProgressGuard(QWidget *parent, const QString &title, const QString &labelFormat,
                  int delayMs = kDefaultDelayMs, Cancel cancel = Cancel::NotOffered);
    ~ProgressGuard() override;

    ProgressGuard(const ProgressGuard &) = delete;
    ProgressGuard &operator=(const ProgressGuard &) = delete;

    // GUI thread: shows the dialog once the delay has passed (at most every 100 ms, and at the
    // last step, with the count). False once the user cancelled.
    bool setProgress(int done, int total);
    // What the job off the GUI thread is handed.
    StepReport report() const { return m_report; }

    bool cancelled() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createDialog();
    void showCount();

    QWidget *m_parent;
    QString m_title;
    QString m_labelFormat;
    Cancel m_cancel;
    QElapsedTimer m_clock;
    QTimer m_delay; // shows the dialog after the delay even while no step has ended
    int m_delayMs;
    int m_done = 0;
    int m_total = 0;
    qint64 m_shownAtMs = -1; // when the dialog last showed a count
    QPointer<QProgressDialog> m_dialog;
    StepReport m_report;
};
