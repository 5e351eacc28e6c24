#include "OffThread.h"

#include <QEventLoop>
#include <QFutureInterface>
#include <QFutureWatcher>

void waitInEventLoop(const QFuture<void> &future)
{
    // The watcher reports the end as an event posted after everything the work posted before
    // it ended (its queued signals among them), so those have been handled when the loop
    // returns; a future that has already finished is reported the same way.
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
    QFuture<void>(future).waitForFinished();
}

struct Completion::State {
    QFutureInterface<void> promise;
};

Completion::Completion() : m_state(std::make_unique<State>())
{
    m_state->promise.reportStarted();
}

Completion::~Completion() = default;

QFuture<void> Completion::future() const
{
    return m_state->promise.future();
}

void Completion::finish()
{
    m_state->promise.reportFinished();
}
