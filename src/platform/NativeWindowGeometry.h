// Where a native window of another client is on the screen.
#pragma once

#include <QRect>
#include <QWindow>

namespace platform {

// The window's rectangle in screen coordinates; an empty one when it cannot be asked for
// (no X server, an unknown window, another windowing system). Qt does not track the geometry
// of foreign windows, so the display server is asked directly.
QRect nativeWindowGeometry(WId window);

} // namespace platform
