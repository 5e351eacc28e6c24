// Where a window of ours is placed on the screen.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// Moves the window so that its frame is centred over the area (screen coordinates), kept on
// the screen under the area's centre, where its title bar can be reached.
void centreWindowOver(QWidget *window, const QRect &area);

// The frame the window manager drew around the window: none until it has framed it (it does so
// only as it maps the window, after it is shown).
QMargins drawnFrame(const QWidget *window);

// The frame drawn; before the window manager has framed the window, the one it drew around the
// last window of ours it framed; none when there was none.
QMargins expectedFrame(const QWidget *window);

// The window with the frame expected around it, in screen coordinates.
QRect frameGeometryOf(const QWidget *window);

// Puts a top-level window so that its frame (the one expected) has this top left.
void moveFrameTo(QWidget *window, const QPoint &topLeft);

// Each time the window is shown it is made no larger than the available area of its screen,
// its decoration included, and moved inside it; a window that fits keeps its size. For any
// top-level window of ours, message boxes too. Fitted again once the window manager has framed
// the window, when the frame it drew is not the one expected.
void keepWithinScreen(QWidget *window);

// What keeps its size once the window manager has framed a window: the window itself, or the
// height of its frame (a window made as high as the screen allows, frame included).
enum class FramedSize { Window, FrameHeight };

// Puts a top-level window so that its frame is where the frame given is (reckoned for the
// window's present size), and keeps it so once the window manager has framed it: sized as it
// was meant to be, the frame drawn centred where the one given was, within the screen.
void placeFrame(QWidget *window, const QRect &frame, FramedSize keep);

} // namespace platform
