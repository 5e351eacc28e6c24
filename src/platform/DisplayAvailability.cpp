#include "DisplayAvailability.h"

#include <QByteArray>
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
        if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return QString();
        return platform.isEmpty()
            ? QStringLiteral("no display: none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set")
            : QStringLiteral("no display: QT_QPA_PLATFORM is xcb but DISPLAY is not set");
    }
    if (!xServerAnswers())
        return QStringLiteral("no display: the X server of DISPLAY=%1 cannot be reached").arg(QString::fromLocal8Bit(x11));
    return QString();
}

} // namespace platform
