// One way every benchmark reports a figure: repeats, min and median, the goal and whether it is met.
// Each figure prints a human line and a machine line "BENCH\t..." that scripts/bench gathers
// into one table.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct BenchFigure {
    std::string name;                 // what is measured, e.g. "search, 32 ports: wall time"
    std::string unit;                 // "ms", "% of a core", ...
    std::vector<double> ours;         // one sample per repeat
    std::vector<double> baseline;     // the same work done the honest other way, interleaved; may be empty
    double goal = 0;                  // the bound on the ratio (or on ours when there is no baseline)
    bool higherIsBetter = false;      // false: ratio (or figure) must be <= goal
    bool baselineRequired = false;    // a ratio: without a baseline (or with a zero one) the goal is missed
};

inline double benchMedian(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double benchMin(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Runs ours and the baseline `repeats` times each, alternating which goes first, so that a
// drift of the machine (frequency, caches, other builds) falls on both alike. Each function
// returns one sample; one unrecorded run of each comes first as a warm-up.
inline void runInterleaved(BenchFigure &f, int repeats, const std::function<double()> &ours,
                           const std::function<double()> &baseline)
{
    ours();
    baseline();
    for (int i = 0; i < repeats; ++i) {
        if (i % 2 == 0) {
            f.ours.push_back(ours());
            f.baseline.push_back(baseline());
        } else {
            f.baseline.push_back(baseline());
            f.ours.push_back(ours());
        }
    }
}

// Whether every repeat of ours has a baseline of its own above zero; a figure compared with nothing
// (or with a job that took no time, which measured nothing) proves nothing.
inline bool baselineSound(const BenchFigure &f)
{
    if (f.baseline.empty())
        return !f.baselineRequired;
    if (f.baseline.size() != f.ours.size())
        return false;
    for (double sample : f.baseline) {
        if (!(sample > 0))
            return false;
    }
    return true;
}

// Prints the figure; returns true when the goal is met (judged on the median).
inline bool reportBench(const BenchFigure &f)
{
    std::vector<double> ratios;
    if (!f.baseline.empty()) {
        const size_t n = std::min(f.ours.size(), f.baseline.size());
        for (size_t i = 0; i < n; ++i)
            ratios.push_back(f.baseline[i] > 0 ? f.ours[i] / f.baseline[i] : 0);
    } else {
        ratios = f.ours;
    }
    const bool sound = baselineSound(f);
    const double rmin = benchMin(ratios);
    const double rmed = benchMedian(ratios);
    const bool met = sound && (f.higherIsBetter ? rmed >= f.goal : rmed <= f.goal);
    const char *cmp = f.higherIsBetter ? ">=" : "<=";
    char oursText[64], baseText[64];
    std::snprintf(oursText, sizeof oursText, "%.2f %s", benchMedian(f.ours), f.unit.c_str());
    if (!sound)
        std::snprintf(baseText, sizeof baseText, "missing");
    else if (f.baseline.empty())
        std::snprintf(baseText, sizeof baseText, "-");
    else
        std::snprintf(baseText, sizeof baseText, "%.2f %s", benchMedian(f.baseline), f.unit.c_str());
    std::printf("%s: ours %s, baseline %s, %s min %.3f median %.3f (%zu repeats), goal %s %.2f: %s\n",
                f.name.c_str(), oursText, baseText, f.baseline.empty() ? "figure" : "ratio", rmin, rmed,
                f.ours.size(), cmp, f.goal, met ? "met" : "NOT met");
    std::printf("BENCH\t%s\t%s\t%s\t%.3f\t%.3f\t%s %.2f\t%s\n", f.name.c_str(), oursText, baseText, rmin, rmed,
                cmp, f.goal, met ? "yes" : "NO");
    std::fflush(stdout);
    return met;
}
