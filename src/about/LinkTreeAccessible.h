// What a screen reader gets of a flat tree whose cells are links: each cell, and for a link cell
// a press action that opens it, as Enter does. Qt's own interface for trees offers its cells no
// action but selecting them.
#pragma once

#include <Qt>

class QTreeView;

namespace about {

// The data role that holds a cell's link address; a cell with one is a link cell.
constexpr int LinkRole = Qt::UserRole;

// Gives the view the interface above, from now on and for as long as it lives; the press of a
// link cell emits the view's activated() for it, as Enter does.
void speakCellsAsLinks(QTreeView *view);

} // namespace about
