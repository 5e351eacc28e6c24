// Processor time of the GUI thread while a search runs with its window shown: the progress of
// every probe reaches the window by queued signals, and the port table is repainted at most
// every 100 ms. 128 serial ports and the USB rows, silent and mixed, every probe 30 ms; the
// figure is the GUI thread's processor time over the search's wall time, both measured in the
// same search: the share of a core that the window takes while the user waits.
#include "BenchReport.h"
#include "BenchApplication.h"
#include "search_world.h"

#include "search/SearchThreads.h"

#include <QApplication>
#include <QTest>
#include <QThreadPool>
#include <ctime>

namespace {

constexpr int Ports = 128;
constexpr int ProbeMs = 30;
constexpr int Repeats = 5;
// 3 % of a core.
constexpr double Goal = 0.03;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool measure(SearchBench::Ports kind)
{
    SearchBench::resetWorld(Ports, kind, ProbeMs);
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    SearchBench::uncheckTcp(dialog);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    SearchBench::runSearch(dialog); // warm-up

    BenchFigure figure;
    figure.name = "search window shown, " + std::to_string(Ports) + " " + SearchBench::portsName(kind)
                  + " serial ports: GUI thread processor time / wall time";
    figure.unit = "ms";
    figure.goal = Goal;
    for (int i = 0; i < Repeats; ++i) {
        SearchBench::resetWorld(Ports, kind, ProbeMs);
        const double cpuBefore = threadCpuMs();
        const double wallMs = SearchBench::runSearch(dialog);
        figure.ours.push_back(threadCpuMs() - cpuBefore);
        figure.baseline.push_back(wallMs);
    }
    dialog.close();
    return reportBench(figure);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);

    bool met = measure(SearchBench::Ports::Silent);
    met = measure(SearchBench::Ports::Mixed) && met;
    searchThreadPool().waitForDone();
    zorvsim_reset();
    return met ? 0 : 1;
}
