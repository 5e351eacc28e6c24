// How long the GUI thread's event loop stalls while the parameters dialog opens on a driver core
// that takes 2 s to make its mapping; side by side with the same mapping calls made in place (the
// baseline), the least time the tree can take to come.
#include "GapAndWait.h"
#include "BenchApplication.h"
#include "GapMeter.h"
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

GapAndWait ours()
{
    SlowSection::Connection connection;
    if (!connection.ok)
        return {};
    zorvsim_set_delay("libzorv_util_mapping", kMappingDelayMs);
    ZorvParamsDialog::forgetRememberedLayout();
    GapMeter meter;
    meter.start();
    // From the button's press: the dialog is made and shown, then fills in.
    HandleExecutor executor(connection.handle);
    ZorvParamsDialog dialog(executor);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeParams"));
    while (!view->isVisible() || view->model()->rowCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double done = meter.elapsedMs();
    return {meter.stop(), done};
}

// The mapping's calls in place on the GUI thread: the whole wait is one gap.
GapAndWait baseline()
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
    BenchApplication app(argc, argv);

    BenchFigure gap{"params: longest GUI gap opening on a mapping of 2 s", "ms", {}, {}, 100, false};
    BenchFigure shown{"params: time until a mapping of 2 s is shown as the tree", "ms", {}, {}, 1.1, false, true};
    return reportGapAndWait(gap, shown, kRepeats, ours, baseline, "the mapping read in place");
}
