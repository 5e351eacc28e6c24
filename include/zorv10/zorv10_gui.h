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
 * Returns 0 when the user confirmed with "ОК", 1 when the dialog ended any other way,
 * -1 for a null handle or when no application object could be made.
 */
__attribute__((visibility("default")))
int libzorv_gui_show_properties(void *handle, int mode, void *parent, const char *libraryPaths);

#ifdef __cplusplus
}
#endif

#endif
