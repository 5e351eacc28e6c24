// A flow measured twice over: the longest gap of the GUI thread's event loop, and the time until
// what the user waits for is shown; ours and a baseline doing the same calls in place,
// interleaved.
#pragma once

#include "BenchReport.h"

#include <cstdio>
#include <functional>

struct GapAndWait {
    double longestGapMs = 0;
    double shownMs = 0; // 0: nothing came
};

// Prints both figures (the gap's goal on ours alone, the baseline's gap as a note); returns the
// process's exit code.
inline int reportGapAndWait(BenchFigure gap, BenchFigure shown, int repeats,
                            const std::function<GapAndWait()> &ours, const std::function<GapAndWait()> &baseline,
                            const char *baselineName)
{
    std::vector<double> baselineGaps;
    for (int i = 0; i < repeats; ++i) {
        const GapAndWait a = ours();
        const GapAndWait b = baseline();
        if (a.shownMs <= 0 || b.shownMs <= 0) {
            std::fprintf(stderr, "the simulated device did not answer\n");
            return 2;
        }
        gap.ours.push_back(a.longestGapMs);
        baselineGaps.push_back(b.longestGapMs);
        shown.ours.push_back(a.shownMs);
        shown.baseline.push_back(b.shownMs);
    }
    std::printf("(%s: longest gap median %.1f ms)\n", baselineName, benchMedian(baselineGaps));
    const bool gapMet = reportBench(gap);
    const bool shownMet = reportBench(shown);
    return gapMet && shownMet ? 0 : 1;
}
