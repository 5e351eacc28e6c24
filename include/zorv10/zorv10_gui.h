/* The one function a host calls to show the driver properties dialog. */
#ifndef ZORV10_ZORV10_GUI_H
#define ZORV10_ZORV10_GUI_H

#include <zorv10/zorv10_gui_version.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * handle        driver handle created by the host with the driver core; never destroyed here
 * mode          0: parent is a native window id (an X11 window id); 1: parent is a QWidget *;
 *               any other value: the parent is ignored and the dialog is top-level
 * parent        the parent window or NULL
 * libraryPaths  UTF-8 directories separated by ';', added to Qt's plug-in search path
 *
 * Returns 0 when the user confirmed with "ОК", 1 when the dialog ended any other way, and -1,
 * having changed nothing in the driver core, when the dialog cannot be shown:
 *   - handle is NULL;
 *   - the process's Qt application object is a QCoreApplication or a QGuiApplication, not a
 *     QApplication (widgets need one);
 *   - the call comes from a thread that is not the Qt application's GUI thread (the thread of
 *     the first call, when the library made the application object itself);
 *   - there is no application object and no display: none of DISPLAY, WAYLAND_DISPLAY and
 *     QT_QPA_PLATFORM is set, the X server that DISPLAY names does not answer, or DISPLAY is
 *     not set and the session is no Wayland session Qt can start on (Qt starts on X11 then).
 * It also returns -1 when something failed inside the library: nothing thrown leaves this
 * function. Except for a NULL handle, each -1 writes one line on stderr that says why.
 */
__attribute__((visibility("default")))
int libzorv_gui_show_properties(void *handle, int mode, void *parent, const char *libraryPaths);

#ifdef __cplusplus
}
#endif

#endif
