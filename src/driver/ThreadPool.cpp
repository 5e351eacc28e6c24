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
    // An executor drains on one thread at a time; the spare ones serve the executor of a next
    // call while the last task of an earlier one still ends.
    static LibraryPool instance(4);
    return instance.pool;
}
