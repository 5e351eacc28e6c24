#include "SearchThreads.h"

#include <QThreadPool>

QThreadPool &searchThreadPool()
{
    static QThreadPool pool;
    return pool;
}
