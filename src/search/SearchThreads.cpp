#include "SearchThreads.h"

#include "driver/OffThread.h"

#include <QThreadPool>

QThreadPool &searchThreadPool()
{
    static QThreadPool pool;
    return pool;
}

void waitForSearchThreads()
{
    if (searchThreadPool().activeThreadCount() == 0)
        return;
    runOffGuiThread(blockUntilSearchThreadsDone);
}

void blockUntilSearchThreadsDone()
{
    searchThreadPool().waitForDone();
}
