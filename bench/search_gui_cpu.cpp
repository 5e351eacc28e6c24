// Processor time of the GUI thread while a search runs with its window shown: the progress of
// every probe reaches the window by queued signals, and the port table is repainted at most
// every 100 ms. 32 serial ports and the USB rows, every probe 30 ms; the figure is the GUI
// thread's processor time over the search's wall time, in % of a core.
#include "BenchReport.h"
#include "QuietOffscreen.h"
#include "search_world.h"

#include "driver/ThreadPool.h"

#include <QApplication>
#include <QTest>
#include <QThreadPool>
#include <ctime>

namespace {

constexpr int Ports = 32;
constexpr int ProbeMs = 30;
constexpr int Repeats = 5;
constexpr double GoalPercent = 3.0;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreen();

    SearchBench::resetWorld(Ports, ProbeMs);
    ZorvSearchDialog dialog(QString(), nullptr);
    SearchBench::uncheckTcp(dialog);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    SearchBench::runSearch(dialog); // warm-up

    BenchFigure figure;
    figure.name = "search window shown, " + std::to_string(Ports) + " serial ports: GUI thread processor time";
    figure.unit = "% of a core";
    figure.goal = GoalPercent;
    for (int i = 0; i < Repeats; ++i) {
        SearchBench::resetWorld(Ports, ProbeMs);
        const double cpuBefore = threadCpuMs();
        const double wallMs = SearchBench::runSearch(dialog);
        figure.ours.push_back(100.0 * (threadCpuMs() - cpuBefore) / wallMs);
    }
    const bool met = reportBench(figure);
    dialog.close();
    libraryThreadPool().waitForDone();
    zorvsim_reset();
    return met ? 0 : 1;
}
