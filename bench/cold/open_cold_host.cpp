// A host started as a process of its own: creates a driver handle and calls the entry point,
// which creates the application itself. A routine run when the application object is built
// watches for the lists to be painted; the moment is printed and the dialog ends.
#include "PaintedMarker.h"
#include "QuietOffscreen.h"

#include <zorv10/libzorv10.h>
#include <zorv10/zorv10_gui.h>

#include <QCoreApplication>

namespace {

void watchPaints()
{
    QCoreApplication::instance()->installEventFilter(new ListsPaintedWatcher(reportPaintedAndClose));
    (new PaintDeadline)->start();
}

} // namespace

int main()
{
    quietOffscreen();
    qAddPreRoutine(watchPaints);
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);
    libzorv_gui_show_properties(handle, 2, nullptr, "");
    libzorv_destroy(&handle);
    return listsWerePainted() ? 0 : 1;
}
