// The search's lines in the driver core's log, tagged "FiscalPrinter" and prefixed "[ПОИСК] ".
#pragma once

#include <QString>

// One line at level 2 (progress) or 0 (failure).
void logProgress(const QString &text);
void logFailure(const QString &text);
