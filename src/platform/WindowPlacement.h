// Where a window of ours is placed on the screen.
#pragma once

#include <QRect>

class QWidget;

namespace platform {

// Moves the window so that its frame is centred over the area (screen coordinates), kept on
// the screen under the area's centre, where its title bar can be reached.
void centreWindowOver(QWidget *window, const QRect &area);

// Each time the window is shown it is made no larger than the available area of its screen,
// its decoration included, and moved inside it; a window that fits keeps its size. For any
// top-level window of ours, message boxes too.
void keepWithinScreen(QWidget *window);

} // namespace platform
