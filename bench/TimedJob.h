// Milliseconds of one job, each started from the same heap: what a tree before it freed would
// otherwise be consolidated inside whichever job comes next.
#pragma once

#include <QElapsedTimer>

#include <functional>
#include <malloc.h>

inline double timedFromTrimmedHeap(const std::function<void()> &job)
{
    malloc_trim(0);
    QElapsedTimer clock;
    clock.start();
    job();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}
