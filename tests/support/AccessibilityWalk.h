// What a screen reader finds in a window: walks its accessibility tree and lists what it
// could not speak.
#pragma once

#include <QString>
#include <QStringList>

class QAccessibleInterface;
class QWidget;

namespace AccessibilityWalk {

// The name a screen reader gives the control: its accessible name, else its own text for a
// button, else the text of the label that names it (its buddy). Empty when it has none.
QString spokenName(QWidget *control);

// Every visible interactive control under the window, and every cell of its tables and trees
// that shows something, whose spoken name holds no letter or digit: one line each, saying
// where it is. Empty when the window speaks every control.
QStringList unnamedControls(QWidget *window);

// The Alt+letter mnemonics that two visible labels, buttons or group boxes of the window share.
QStringList repeatedMnemonics(QWidget *window);

} // namespace AccessibilityWalk
