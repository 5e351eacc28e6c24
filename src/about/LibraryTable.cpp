/*
 * Builds the rows of the licence table in the About dialog, anew on each call. Version texts come
 * from the running Qt, from the caller, or from macros fixed when this code was compiled.
 */
#include "LibraryTable.h"

#include <csv.h>
#include <json/version.h>

#include <QCoreApplication>
#include <QtGlobal>

namespace {

QString csvVersion()
{
#if defined(CSV_MAJOR) && defined(CSV_MINOR) && defined(CSV_RELEASE)
    // The macros come from the libcsv header: 3, 0 and 3 give "3.0.3".
    return QStringLiteral("%1.%2.%3").arg(CSV_MAJOR).arg(CSV_MINOR).arg(CSV_RELEASE);
#else
    // An empty version leaves that cell of the dialog's table blank; the row is still shown.
    return QString();
#endif
}

QString xcbVersion()
{
    // libxcb has no version call; the build takes it from the package it compiled against.
#ifdef ZORV_XCB_VERSION
    return QStringLiteral(ZORV_XCB_VERSION);
#else
    return QString();
#endif
}

} // namespace

QVector<LibraryRecord> libraryTable(const QString &driverCoreVersion)
{
    const QString lgpl21 = QStringLiteral("https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html");
    const QString mit = QStringLiteral("https://opensource.org/licenses/MIT");
    // The records are filled by position, and all five fields are QString: reordering
    // LibraryRecord would still compile but put texts in the wrong columns.
    return {
        {QStringLiteral("Qt"), QStringLiteral("https://www.qt.io/"), QString::fromLatin1(qVersion()),
         QStringLiteral("LGPL"), QStringLiteral("https://www.gnu.org/licenses/lgpl-3.0.html")},
        {QStringLiteral("libcsv"), QStringLiteral("https://sourceforge.net/projects/libcsv/"), csvVersion(),
         QStringLiteral("LGPL"), lgpl21},
        {QStringLiteral("libxcb"), QStringLiteral("https://xcb.freedesktop.org/"), xcbVersion(), QStringLiteral("MIT"),
         mit},
        {QStringLiteral("jsoncpp"), QStringLiteral("https://github.com/open-source-parsers/jsoncpp"),
         QStringLiteral(JSONCPP_VERSION_STRING), QStringLiteral("MIT"), mit},
        {QStringLiteral("zorv10"), QStringLiteral("https://zorv10.example/"), driverCoreVersion,
         QCoreApplication::translate("DialogAbout", "Проприетарная"), QStringLiteral("https://zorv10.example/")},
    };
}
