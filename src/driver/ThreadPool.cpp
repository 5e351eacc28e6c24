#include "ThreadPool.h"

#include <QThreadPool>

namespace {

struct LibraryPool
{
    LibraryPool() { pool.setMaxThreadCount(kLibraryPoolThreads); }
    QThreadPool pool;
};

} // namespace

QThreadPool &libraryThreadPool()
{
    static LibraryPool instance;
    return instance.pool;
}
