// The smallest Qt program that shows the properties form with its lists: an application, the
// form, the lists read synchronously; the moment they are painted is printed and it ends.
//   open_cold_bare [WIDTH HEIGHT]    the window's size (the size our dialog took), else the form's
#include "BareForm.h"
#include "PaintedMarker.h"
#include "QuietOffscreen.h"

#include <zorv10/libzorv10.h>

#include <QApplication>
#include <QDialog>
#include <cstdlib>

int main(int argc, char **argv)
{
    quietOffscreen();
    QApplication app(argc, argv);
    ListsPaintedWatcher watcher(reportPaintedAndClose);
    app.installEventFilter(&watcher);
    PaintDeadline deadline;
    deadline.start();
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);
    QDialog dialog;
    Ui::ZorvSettingsDialog ui;
    ui.setupUi(&dialog);
    bareFillLists(handle, ui);
    if (argc == 3)
        dialog.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    dialog.exec();
    libzorv_destroy(&handle);
    return listsWerePainted() ? 0 : 1;
}
