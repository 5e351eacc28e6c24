// How much of a text from the driver core the parameters editor lays out at a time.
#pragma once

#include <QString>

// Names and values come from the driver core and may be millions of characters long; laying
// out (measuring, eliding, shaping) more than this on the GUI thread would stall the window.
constexpr int kShownTextLength = 1000;

// The text itself when it is no longer than length, else its first length characters (a
// surrogate pair never cut in two) and an ellipsis.
QString shownText(const QString &text, int length = kShownTextLength);
