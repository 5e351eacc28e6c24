// Processor time of the GUI thread while the properties dialog waits two seconds for its lists:
// the dialog's own event-loop wait side by side with a processEvents() spin over the same load.
#include "settings/ZorvSettingsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QtConcurrent>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int loadDelayMs = 2000;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Sample {
    double cpuMs = 0;
    double wallMs = 0;
    double percentOfACore() const { return wallMs > 0 ? 100.0 * cpuMs / wallMs : 0; }
};

Sample measure(const std::function<void()> &wait)
{
    QElapsedTimer wall;
    const double cpuBefore = threadCpuMs();
    wall.start();
    wait();
    return {threadCpuMs() - cpuBefore, double(wall.nsecsElapsed()) / 1e6};
}

// A dialog whose lists have been shown, so that both waits start from the same window.
void waitUntilShown(ZorvSettingsDialog &dialog)
{
    auto *models = dialog.findChild<QComboBox *>(QStringLiteral("cmbModel"));
    while (models->count() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void print(const char *name, const Sample &s)
{
    std::printf("%-28s %8.1f ms processor over %7.1f ms = %6.2f %% of one core\n", name, s.cpuMs, s.wallMs,
                s.percentOfACore());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zorvsim_reset();
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);

    ZorvSettingsDialog dialog(handle);
    waitUntilShown(dialog);
    zorvsim_set_delay("libzorv_get_remote_server_info", loadDelayMs);

    // Leaving the server address field with a new address reloads the lists through the
    // dialog's own wait (the known server of the default world).
    auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("leRemoteAddr"));
    address->setText(QStringLiteral("192.0.2.10"));
    const Sample ours = measure([&] { QMetaObject::invokeMethod(address, "editingFinished"); });

    // The same pending load waited for by calling processEvents() again and again.
    const Sample spin = measure([&] {
        QFuture<void> load = QtConcurrent::run([handle] { libzorv_get_remote_server_info(handle); });
        while (!load.isFinished())
            QCoreApplication::processEvents();
    });

    std::printf("GUI thread while a %d ms load is pending (dialog shown, offscreen):\n", loadDelayMs);
    print("event-loop wait (dialog):", ours);
    print("processEvents() spin:", spin);
    std::printf("spin / event-loop wait: %.1fx processor time; goal for the dialog: under 5 %% of one core: %s\n",
                ours.cpuMs > 0 ? spin.cpuMs / ours.cpuMs : 0.0, ours.percentOfACore() < 5.0 ? "met" : "NOT met");

    dialog.reject();
    libzorv_destroy(&handle);
    return ours.percentOfACore() < 5.0 ? 0 : 1;
}
