// What the cold-start programs tell the benchmark: one line "painted <monotonic ns>" written the
// moment the lists are painted, after which the dialog ends and the program exits.
#pragma once

#include "ListsPainted.h"

#include <cstdio>
#include <ctime>

inline bool &listsWerePainted()
{
    static bool painted = false;
    return painted;
}

inline void reportPaintedAndClose(QWidget *dialog)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    listsWerePainted() = true;
    rejectLater(dialog);
}
