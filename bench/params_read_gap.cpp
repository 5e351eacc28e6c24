// How long the GUI thread's event loop stalls while a section of 8 parameters, each read in
// 150 ms, is expanded in the parameters dialog; side by side with a plain loop of the same
// driver calls on the GUI thread (the baseline), the least time the values can take to come.
#include "GapAndWait.h"
#include "BenchApplication.h"
#include "GapMeter.h"
#include "SlowSection.h"

#include "driver/ParamNumbers.h"
#include "params/ParamsModel.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"
#include "params/ZorvParamsModelDelegate.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kParameters = SlowSection::kParameters;
constexpr int kReadDelayMs = 150;
constexpr int kRepeats = 5;

bool allLoaded(QTreeView *view)
{
    auto *model = qobject_cast<ParamsModel *>(view->model());
    const QModelIndex section = model->index(0, 0);
    for (int p = 0; p < model->rowCount(section); ++p) {
        if (model->itemFor(model->index(p, 0, section))->needsRead())
            return false;
    }
    return true;
}

// Expands the tree's one section and runs the event loop until every value has been read,
// timing the longest wait between two turns of the loop.
GapAndWait expandAndWait(QTreeView *view)
{
    GapMeter meter;
    meter.start();
    view->expand(view->model()->index(0, 0));
    while (!allLoaded(view))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double done = meter.elapsedMs();
    return {meter.stop(), done};
}

GapAndWait ours()
{
    SlowSection::Connection connection;
    if (!connection.ok)
        return {};
    zorvsim_set_delay("libzorv_read_device_setting", kReadDelayMs);
    ZorvParamsDialog::forgetRememberedLayout();
    HandleExecutor dialogExecutor(connection.handle);
    ZorvParamsDialog dialog(dialogExecutor);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeParams"));
    // The tree fills in once its mapping has come.
    while (view->model()->rowCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return expandAndWait(view);
}

// The same reads in a plain loop on the GUI thread: the whole loop is one gap.
GapAndWait baseline()
{
    SlowSection::Connection connection;
    if (!connection.ok)
        return {};
    zorvsim_set_delay("libzorv_read_device_setting", kReadDelayMs);
    QElapsedTimer clock;
    clock.start();
    double sum = 0;
    for (int i = 1; i <= kParameters; ++i) {
        libzorv_set_param_int(connection.handle, Param::DeviceSettingNumber, static_cast<unsigned>(i));
        if (libzorv_read_device_setting(connection.handle) < 0)
            return {};
        sum += libzorv_get_param_double(connection.handle, Param::DeviceSettingValue);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return {ms, sum > 0 ? ms : 0};
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);

    BenchFigure gap{"params: longest GUI gap expanding 8 reads of 150 ms", "ms", {}, {}, 100, false};
    BenchFigure shown{"params: time until 8 values of 150 ms are shown", "ms", {}, {}, 1.1, false};
    return reportGapAndWait(gap, shown, kRepeats, ours, baseline, "a plain loop of the reads on the GUI thread");
}
