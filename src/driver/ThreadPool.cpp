#include "ThreadPool.h"

#include <QThreadPool>

namespace {

struct LibraryPool
{
    explicit LibraryPool(int threads) { pool.setMaxThreadCount(threads); }
    QThreadPool pool;
};

} // namespace

QThreadPool &libraryThreadPool()
{
    static LibraryPool instance(kLibraryPoolThreads);
    return instance.pool;
}

QThreadPool &handleThreadPool()
{
    // One executor drains on one thread at a time; a few cover nested dialogs' executors.
    static LibraryPool instance(4);
    return instance.pool;
}
