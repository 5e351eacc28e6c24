#include "SearchLog.h"

#include "SearchThreads.h"
#include "driver/DriverCalls.h"

#include <zorv10/libzorv10.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <deque>
#include <utility>

namespace {

struct Line {
    int level = 0;
    QString text;
};

// Lines wait here in the order they were told; whoever writes takes them from the front, one
// writer at a time, so the log keeps that order whichever thread writes.
QMutex queueMutex;
std::deque<Line> waiting;
QMutex writeMutex;

void writeWaiting()
{
    const QMutexLocker writing(&writeMutex);
    for (;;) {
        Line line;
        {
            const QMutexLocker lock(&queueMutex);
            if (waiting.empty())
                return;
            line = std::move(waiting.front());
            waiting.pop_front();
        }
        libzorv_log_write(kLogTag, line.level, toWide(line.text).c_str());
    }
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void logLine(int level, const QString &text)
{
    {
        const QMutexLocker lock(&queueMutex);
        waiting.push_back({level, QCoreApplication::translate("SearchLog", "[ПОИСК] ") + text});
    }
    // A driver call may take long: the GUI thread hands the write to the search's pool, which
    // the way out waits for; a routine writes in place, so its line is in before it goes on.
    if (!onGuiThread()) {
        writeWaiting();
        return;
    }
    searchThreadPool().start([] {
        try {
            writeWaiting();
        } catch (...) {
            // Nothing may leave a pool thread; a line that could not be made is lost.
        }
    });
}

} // namespace

void logProgress(const QString &text)
{
    logLine(2, text);
}

void logFailure(const QString &text)
{
    logLine(0, text);
}
