#include "SearchLog.h"

#include "driver/DriverCalls.h"

#include <zorv10/libzorv10.h>

#include <QCoreApplication>

namespace {

void logLine(int level, const QString &text)
{
    const QString line = QCoreApplication::translate("SearchLog", "[ПОИСК] ") + text;
    libzorv_log_write(kLogTag, level, toWide(line).c_str());
}

} // namespace

void logProgress(const QString &text)
{
    logLine(2, text);
}

void logFailure(const QString &text)
{
    logLine(0, text);
}
