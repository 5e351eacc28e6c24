// zorv10-setup search over 128 silent serial ports (every chain tries every speed with every
// model, each probe waiting for its time-out) against its ideal, the longest probe chain run
// alone: the program's own code, its rounds, threads and progress, beside the wires' waiting.
#include "BenchReport.h"
#include "search_world.h"

#include "Commands.h"

#include "search/SearchRoutine.h"

#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kPorts = 128;
// A port that nothing answers waits for its reply time-out; 100 ms is still short of a real one.
constexpr int kProbeMs = 100;
constexpr int kRepeats = 3;

QStringList serialOptions()
{
    QStringList options;
    for (int i = 0; i < kPorts; ++i)
        options << QStringLiteral("--serial") << QStringLiteral("/dev/ttyS%1").arg(i);
    return options;
}

double searchMs()
{
    SearchBench::resetWorld(kPorts, SearchBench::Ports::Silent, kProbeMs);
    QElapsedTimer timer;
    timer.start();
    const int code = runSearch(serialOptions());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return code == 0 ? ms : 0;
}

// One silent port's chain, the longest a search of silent ports has, run by itself.
double longestChainMs()
{
    SearchBench::resetWorld(kPorts, SearchBench::Ports::Silent, kProbeMs);
    SearchRoutine routine(0, {{QStringLiteral("Port"), QStringLiteral("0")}, {QStringLiteral("ComFile"), QStringLiteral("/dev/ttyS0")}},
                          QString());
    routine.setAutoDelete(false);
    QElapsedTimer timer;
    timer.start();
    routine.run();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program's progress, a line per port, is not the bench's output.
    std::fflush(stderr);
    std::freopen("/dev/null", "w", stderr);
    BenchFigure figure{"zorv10-setup search, 128 silent serial ports: wall time / longest probe chain", "ms", {}, {}, 1.05};
    figure.baselineRequired = true;
    runInterleaved(figure, kRepeats, searchMs, longestChainMs);
    return reportBench(figure) ? 0 : 1;
}
