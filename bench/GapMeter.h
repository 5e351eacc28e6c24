// The longest wait between two turns of the GUI thread's event loop: a timer of interval 0 notes
// each turn between start() and stop().
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class GapMeter : public QObject
{
public:
    GapMeter()
    {
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_turn.start();
    }
    // Since start(), in milliseconds; 0 when it never started.
    double elapsedMs() const { return m_clock.isValid() ? double(m_clock.nsecsElapsed()) / 1e6 : 0; }
    // The longest gap, in milliseconds, the one that stop() ends counted too.
    double stop()
    {
        m_turn.stop();
        return double(qMax(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
    }

private:
    QTimer m_turn;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
