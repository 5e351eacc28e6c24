// Processor time of the GUI thread while the properties dialog waits two seconds for its lists,
// as a share of one core: the dialog's own event-loop wait. Its bound is absolute; a loop that
// spins on purpose would be no measure to compare with.
#include "BenchReport.h"
#include "BenchApplication.h"

#include "settings/ZorvSettingsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

constexpr int kLoadDelayMs = 2000;
constexpr int kRepeats = 5;
const char *const kServers[] = {"192.0.2.10", "192.0.2.11"};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time of this thread during the wait, as % of one core over its wall time.
double percentOfACore(const std::function<void()> &wait)
{
    QElapsedTimer wall;
    const double cpuBefore = threadCpuMs();
    wall.start();
    wait();
    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    return wallMs > 0 ? 100.0 * (threadCpuMs() - cpuBefore) / wallMs : 0;
}

// The default world with a second server, a copy of its first, so that every wait of the dialog
// is a load from another server than the one before (the same address again loads nothing).
bool loadWorld()
{
    zorvsim_reset();
    QJsonObject world = QJsonDocument::fromJson(zorvsim_default_world()).object();
    QJsonArray servers = world.value(QStringLiteral("servers")).toArray();
    if (servers.isEmpty())
        return false;
    QJsonObject second = servers.first().toObject();
    second[QStringLiteral("address")] = QString::fromLatin1(kServers[1]);
    servers.append(second);
    world[QStringLiteral("servers")] = servers;
    return zorvsim_load_world(QJsonDocument(world).toJson(QJsonDocument::Compact).constData()) == 0;
}

// A dialog whose lists have been shown, so that every wait starts from the same window.
void waitUntilShown(ZorvSettingsDialog &dialog)
{
    auto *models = dialog.findChild<QComboBox *>(QStringLiteral("cmbModel"));
    while (models->count() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    if (!loadWorld()) {
        std::fprintf(stderr, "the simulated world does not load\n");
        return 1;
    }
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);

    HandleExecutor executor(handle);
    ZorvSettingsDialog dialog(executor);
    waitUntilShown(dialog);
    zorvsim_set_delay("libzorv_get_remote_server_info", kLoadDelayMs);

    // Leaving the server address field with a new address reloads the lists through the dialog's
    // wait as a press waits for the handle; the two servers take turns.
    auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("leRemoteAddr"));
    auto *models = dialog.findChild<QComboBox *>(QStringLiteral("cmbModel"));
    int loads = 0;
    bool reloaded = true;
    const auto ours = [&] {
        address->setText(QString::fromLatin1(kServers[loads++ % 2]));
        zorvsim_clear_trace();
        // The press writes the address and hands the load over; the wait is the one every press
        // that comes during a load makes.
        const double percent = percentOfACore([&] {
            QMetaObject::invokeMethod(address, "editingFinished");
            executor.waitUntilIdle();
        });
        // A wait that loaded nothing would measure nothing.
        reloaded = reloaded && std::strstr(zorvsim_trace(), "libzorv_get_remote_server_info") && models->count() > 0;
        return percent;
    };
    std::printf("GUI thread while a %d ms load of the lists is pending (dialog shown, offscreen), %d repeats\n",
                kLoadDelayMs, kRepeats);
    BenchFigure absolute{"settings: GUI thread processor time waiting 2 s for the lists", "% of a core", {}, {}, 5};
    ours(); // warm-up
    for (int i = 0; i < kRepeats; ++i)
        absolute.ours.push_back(ours());
    dialog.reject();
    libzorv_destroy(&handle);
    if (!reloaded) {
        std::fprintf(stderr, "the dialog did not load its lists again\n");
        return 1;
    }
    return reportBench(absolute) ? 0 : 1;
}
