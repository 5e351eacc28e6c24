#include "SearchThreads.h"

#include "SearchRoutine.h"
#include "driver/OffThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {

// The routines started and not yet deleted; touched on the GUI thread only.
std::vector<QPointer<SearchRoutine>> &startedRoutines()
{
    static std::vector<QPointer<SearchRoutine>> routines;
    return routines;
}

} // namespace

QThreadPool &searchThreadPool()
{
    static QThreadPool pool;
    return pool;
}

void startSearchRoutine(QThreadPool &pool, SearchRoutine *routine)
{
    auto &started = startedRoutines();
    started.erase(std::remove(started.begin(), started.end(), nullptr), started.end());
    started.emplace_back(routine);
    // deleteLater may be called from any thread; the deletion itself happens on the routine's.
    pool.start([routine] {
        routine->run();
        routine->deleteLater();
    });
}

void waitForSearchThreads()
{
    if (searchThreadPool().activeThreadCount() != 0)
        runOffGuiThread(blockUntilSearchThreadsDone);
    // Every routine has asked for its deletion by now; nothing of the search outlives the call.
    auto &started = startedRoutines();
    for (const QPointer<SearchRoutine> &routine : started) {
        if (routine)
            QCoreApplication::sendPostedEvents(routine, QEvent::DeferredDelete);
    }
    started.erase(std::remove(started.begin(), started.end(), nullptr), started.end());
}

void blockUntilSearchThreadsDone()
{
    searchThreadPool().waitForDone();
}
