// What the properties dialog shows while a device session runs: the busy cursor, the words of
// the step in the result line, and a progress window once the session takes long. The buttons
// stay usable: a press meanwhile waits for the session, then acts.
#pragma once

#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

class BusyIndicator
{
public:
    BusyIndicator(QWidget *window, QLineEdit *result);

    void start(const QString &step);
    // The step's words go; a result shown meanwhile stays.
    void stop();

private:
    void showProgressWindow(const QString &step);

    QWidget *m_window;
    QLineEdit *m_result;
    bool m_busy = false;
    int m_round = 0; // which session a late timer belongs to
    QString m_step;
    QPointer<QWidget> m_progress;
};
