#include "DisplayAvailability.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

namespace platform {

namespace {

bool xServerAnswers()
{
    // The same connection the xcb platform plug-in would open, given back at once.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reachable = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return reachable;
}

// Without a platform named, Qt 5 starts on xcb; only a Wayland session outside GNOME makes it
// choose Wayland instead, whatever WAYLAND_DISPLAY says.
bool qtChoosesWayland()
{
    if (qgetenv("XDG_SESSION_TYPE") != "wayland" || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP").toLower() + ' ' + qgetenv("XDG_SESSION_DESKTOP").toLower();
    return !desktops.contains("gnome");
}

// Qt ends the process as well when the platform it chose has no plug-in to load.
bool waylandPluginPresent()
{
    QStringList folders;
    for (const QString &path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    for (const QString &folder : qAsConst(folders)) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

} // namespace

QString whyNoDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x11 = qgetenv("DISPLAY");
    bool xcbChosen = true;
    // Qt tries a list of platforms separated by ';' in order; one that is not xcb is a way out.
    for (const QByteArray &name : platform.split(';'))
        xcbChosen = xcbChosen && (name.isEmpty() || name.startsWith("xcb"));
    // Another platform named by the host (offscreen, wayland, ...) is the host's own choice.
    if (!xcbChosen)
        return QString();
    if (x11.isEmpty()) {
        if (!platform.isEmpty())
            return QStringLiteral("no display: QT_QPA_PLATFORM is xcb but DISPLAY is not set");
        if (qtChoosesWayland()) {
            return waylandPluginPresent()
                ? QString()
                : QStringLiteral("no display: a Wayland session, but Qt's Wayland platform plug-in is not installed and DISPLAY is not set");
        }
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            ? QStringLiteral("no display: none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set")
            : QStringLiteral("no display: DISPLAY is not set, and Qt starts on X11 unless the session is a Wayland one");
    }
    if (!xServerAnswers())
        return QStringLiteral("no display: the X server of DISPLAY=%1 cannot be reached").arg(QString::fromLocal8Bit(x11));
    return QString();
}

} // namespace platform
