// Keeps a long synchronous job on the GUI thread from looking frozen: once it has run for a
// while, a modal progress dialog shows how far it got, until the guard goes out of scope.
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
    // labelFormat takes %1 for the steps done and %2 for all steps.
    ProgressGuard(QWidget *parent, const QString &title, const QString &labelFormat, int delayMs = 500);
    ~ProgressGuard() override;

    ProgressGuard(const ProgressGuard &) = delete;
    ProgressGuard &operator=(const ProgressGuard &) = delete;

    // Called between steps: shows the dialog once the delay has passed, updates it and lets
    // the window repaint.
    void setProgress(int done, int total);
    // setProgress as a callback for the job.
    std::function<void(int done, int total)> reporter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createDialog();

    QWidget *m_parent;
    QString m_title;
    QString m_labelFormat;
    int m_delayMs;
    QElapsedTimer m_clock;
    QPointer<QProgressDialog> m_dialog;
};
