#include "OffThread.h"

#include <QFutureWatcher>

void detail::waitInEventLoop(const QFuture<void> &future)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    QFuture<void>(future).waitForFinished();
}
