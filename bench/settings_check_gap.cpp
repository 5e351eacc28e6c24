// The longest time the GUI thread's event loop goes without turning while the properties dialog
// checks the connection to a device whose open takes two seconds: the dialog's check side by
// side with the same call sequence made in place on the GUI thread, interleaved.
#include "BenchReport.h"
#include "BenchApplication.h"
#include "GapMeter.h"

#include "settings/DeviceSession.h"
#include "settings/ZorvSettingsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

constexpr int openDelayMs = 2000;
constexpr int repeats = 3;
constexpr double goalMs = 100;

// The longest gap between turns of the event loop while `work` runs.
double longestGapMs(const std::function<void()> &work)
{
    GapMeter meter;
    meter.start();
    work();
    return meter.stop();
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    zorvsim_reset();
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);
    // The default world's register on /dev/ttyS0: the check gets through and warns about nothing.
    libzorv_set_settings(handle, LR"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600})");

    HandleExecutor executor(handle);
    ZorvSettingsDialog dialog(executor);
    auto *models = dialog.findChild<QComboBox *>(QStringLiteral("cmbModel"));
    while (models->count() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *check = dialog.findChild<QPushButton *>(QStringLiteral("pbtnCheckConnection"));
    zorvsim_set_delay("libzorv_open", openDelayMs);
    const Json::Value settings = readSettingsText(handle).object;

    BenchFigure gap{"check with a 2 s open: longest GUI event-loop gap", "ms", {}, {}, goalMs, false};
    BenchFigure share{"check with a 2 s open: longest gap, ours / in place", "ms", {}, {}, goalMs / openDelayMs,
                      false};
    for (int i = 0; i < repeats; ++i) {
        const double ours = longestGapMs([&] { QTest::mouseClick(check, Qt::LeftButton); });
        const double inPlace = longestGapMs([&] { checkConnection(handle, settings); });
        gap.ours.push_back(ours);
        share.ours.push_back(ours);
        share.baseline.push_back(inPlace);
    }
    const bool met = reportBench(gap) & reportBench(share);

    zorvsim_set_delay("libzorv_open", 0);
    dialog.reject();
    libzorv_destroy(&handle);
    return met ? 0 : 1;
}
