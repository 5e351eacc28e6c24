// The search's lines in the driver core's log, tagged "FiscalPrinter" and prefixed "[ПОИСК] ".
#pragma once

#include <QString>

// One line at level 2 (progress) or 0 (failure). Lines are written in the order they were
// told, never on the GUI thread: told there, a line is written on the search's pool, which
// waitForSearchThreads waits for.
void logProgress(const QString &text);
void logFailure(const QString &text);
