// The few places where Qt 5 and Qt 6 want different code: everything else is written in the
// form that Qt 5.15 and Qt 6 both accept, so that nowhere but here asks which Qt this is.
#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace platform {

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// What QWidget::nativeEvent hands back its result in.
using NativeEventResult = qintptr;
using QtInstallPath = QLibraryInfo::LibraryPath;
#else
using NativeEventResult = long;
using QtInstallPath = QLibraryInfo::LibraryLocation;
#endif

// One of the directories the running Qt was installed with (its translations, its plug-ins).
inline QString qtInstallPath(QtInstallPath which)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(which);
#else
    return QLibraryInfo::location(which);
#endif
}

// Qt 6 always scales for the screen's pixel density; Qt 5 does so only when told before the
// application object is made.
inline void enableHighDpiScaling()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
}

inline bool highDpiScalingEnabled()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling);
#else
    return true;
#endif
}

// The id of the meta-type registered under name (a type or an alias), or 0 when there is none.
inline int metaTypeIdOfName(const char *name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(name).id();
#else
    return QMetaType::type(name);
#endif
}

} // namespace platform
