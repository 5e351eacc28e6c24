// Where a native window is on the screen, and the frame the window manager drew around it.
#pragma once

#include <QMargins>
#include <QRect>
#include <QWindow>
#include <optional>

namespace platform {

// The window's rectangle in screen coordinates; an empty one when it cannot be asked for
// (no X server, an unknown window, another windowing system). Qt does not track the geometry
// of foreign windows, so the display server is asked directly.
QRect nativeWindowGeometry(WId window);

// The frame the window manager says it drew around the window (_NET_FRAME_EXTENTS), in the
// display's own pixels; nothing when it says nothing (no window manager, not framed yet, another
// windowing system). Qt's own notion of the frame may be one that it read before the manager
// had framed the window.
std::optional<QMargins> nativeFrameExtents(WId window);

} // namespace platform
