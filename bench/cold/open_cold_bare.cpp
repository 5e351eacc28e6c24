// The smallest Qt program that shows the properties form with its lists: an application, the
// form, the lists read synchronously; the moment they are painted is printed and it ends.
#include "BareForm.h"
#include "PaintedMarker.h"
#include "QuietOffscreen.h"

#include <zorv10/libzorv10.h>

#include <QApplication>
#include <QDialog>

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
    dialog.exec();
    libzorv_destroy(&handle);
    return listsWerePainted() ? 0 : 1;
}
