// Keeps a long synchronous job on the GUI thread from looking frozen: once it has run for a
// while, a modal progress dialog shows how far it got, until the guard goes out of scope. A job
// that can stop offers "Отмена" (Escape and closing the window do the same); one that cannot
// offers nothing, and Escape and closing do nothing.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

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

    // Called between steps: shows the dialog once the delay has passed and, at most every
    // 100 ms (and at the last step), shows the count and lets the window repaint. False once
    // the user cancelled.
    bool setProgress(int done, int total);
    // setProgress as a callback for the job.
    std::function<bool(int done, int total)> reporter();

    bool cancelled() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createDialog();

    QWidget *m_parent;
    QString m_title;
    QString m_labelFormat;
    int m_delayMs;
    Cancel m_cancel;
    QElapsedTimer m_clock;
    qint64 m_shownAtMs = -1; // when the dialog last showed a count
    QPointer<QProgressDialog> m_dialog;
};
