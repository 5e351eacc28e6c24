// What the cold-start programs tell the benchmark: one line "painted <monotonic ns> <width>
// <height>" written the moment the lists are painted (the dialog's size, so that the bare form can
// be shown as large), after which the dialog ends and the program exits.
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
    std::printf("painted %lld %d %d\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                dialog->width(), dialog->height());
    std::fflush(stdout);
    listsWerePainted() = true;
    rejectLater(dialog);
}
