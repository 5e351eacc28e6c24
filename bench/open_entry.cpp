// Opening the properties dialog inside a running program: from the entry call until the choice
// lists are painted, side by side with the bare form whose lists are read synchronously.
#include "BareForm.h"
#include "BenchReport.h"
#include "ListsPainted.h"
#include "BenchApplication.h"

#include <zorv10/libzorv10.h>
#include <zorv10/zorv10_gui.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QSize>
#include <cstdio>

namespace {

constexpr int Repeats = 60;

struct Opening {
    QElapsedTimer timer;
    PaintDeadline deadline;
    double paintedMs = -1;
    QSize size; // of the dialog when its lists were painted
};

// Ends the dialog from its own event loop once the lists are painted.
void closeWhenPainted(Opening &opening, QWidget *dialog)
{
    opening.paintedMs = static_cast<double>(opening.timer.nsecsElapsed()) / 1e6;
    opening.deadline.stop();
    opening.size = dialog->size();
    rejectLater(dialog);
}

double openOurs(Opening &opening, libzorv_handle handle)
{
    opening.paintedMs = -1;
    opening.deadline.start();
    opening.timer.start();
    libzorv_gui_show_properties(handle, 2, nullptr, "");
    return opening.paintedMs;
}

// The bare form at the size our dialog took, so that both paint the same widgets.
double openBare(Opening &opening, libzorv_handle handle, const QSize &size)
{
    opening.paintedMs = -1;
    opening.deadline.start();
    opening.timer.start();
    QDialog dialog;
    Ui::ZorvSettingsDialog ui;
    ui.setupUi(&dialog);
    bareFillLists(handle, ui);
    dialog.resize(size);
    dialog.exec();
    return opening.paintedMs;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    zorvsim_reset();
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);

    Opening opening;
    ListsPaintedWatcher watcher([&opening](QWidget *dialog) { closeWhenPainted(opening, dialog); });
    app.installEventFilter(&watcher);

    BenchFigure f{"opening: entry call to lists painted", "ms", {}, {}, 1.3};
    bool painted = true;
    const auto checked = [&painted](double ms) {
        painted = painted && ms >= 0;
        return ms;
    };
    checked(openOurs(opening, handle));
    const QSize oursSize = opening.size;
    runInterleaved(f, Repeats, [&] { return checked(openOurs(opening, handle)); },
                   [&] { return checked(openBare(opening, handle, oursSize)); });
    libzorv_destroy(&handle);
    if (!painted) {
        std::fprintf(stderr, "a dialog ended without its lists painted\n");
        return 1;
    }
    return reportBench(f) ? 0 : 1;
}
