// The hosts the library cannot serve, found before anything is created or shown.
#pragma once

#include <QString>

// Why the dialog cannot be shown in this process on this thread: empty when it can. Qt ends
// the process (rather than failing a call) when widgets are made without a QApplication, on
// another thread than its GUI thread, or without a display, so each is refused beforehand.
QString whyHostCannotBeServed();
