// How long the GUI thread's event loop stalls while the parameters dialog opens on a driver core
// that takes 2 s to make its mapping; side by side with the same mapping calls made in place (the
// baseline), the least time the tree can take to come.
#include "BenchReport.h"
#include "QuietOffscreen.h"
#include "SlowSection.h"

#include "driver/DriverCalls.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

namespace {

constexpr int kMappingDelayMs = 2000;
constexpr int kRepeats = 3;

struct Sample {
    double longestGapMs = 0;
    double treeShownMs = 0;
};

Sample ours()
{
    SlowSection::Connection connection;
    if (!connection.ok)
        return {};
    zorvsim_set_delay("libzorv_util_mapping", kMappingDelayMs);
    ZorvParamsDialog::forgetRememberedLayout();
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - lastTurn);
        lastTurn = now;
    });
    clock.start();
    turn.start();
    // From the button's press: the dialog is made and shown, then fills in.
    HandleExecutor executor(connection.handle);
    ZorvParamsDialog dialog(executor);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeParams"));
    while (!view->isVisible() || view->model()->rowCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 done = clock.nsecsElapsed();
    longest = qMax(longest, done - lastTurn);
    return {double(longest) / 1e6, double(done) / 1e6};
}

// The mapping's calls in place on the GUI thread: the whole wait is one gap.
Sample baseline()
{
    SlowSection::Connection connection;
    if (!connection.ok)
        return {};
    zorvsim_set_delay("libzorv_util_mapping", kMappingDelayMs);
    QElapsedTimer clock;
    clock.start();
    const QString mapping = readMapping(connection.handle, QStringLiteral("GuiParametersMapping"));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return {ms, mapping.isEmpty() ? 0 : ms};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreen();

    BenchFigure gap{"params: longest GUI gap opening on a mapping of 2 s", "ms", {}, {}, 100, false};
    BenchFigure shown{"params: time until a mapping of 2 s is shown as the tree", "ms", {}, {}, 1.1, false, true};
    std::vector<double> baselineGaps;
    for (int i = 0; i < kRepeats; ++i) {
        const Sample a = ours();
        const Sample b = baseline();
        if (a.treeShownMs <= 0 || b.treeShownMs <= 0) {
            std::fprintf(stderr, "the simulated device did not answer\n");
            return 2;
        }
        gap.ours.push_back(a.longestGapMs);
        baselineGaps.push_back(b.longestGapMs);
        shown.ours.push_back(a.treeShownMs);
        shown.baseline.push_back(b.treeShownMs);
    }
    std::printf("(the mapping read in place: longest gap median %.1f ms)\n", benchMedian(baselineGaps));
    const bool gapMet = reportBench(gap);
    const bool shownMet = reportBench(shown);
    return gapMet && shownMet ? 0 : 1;
}
