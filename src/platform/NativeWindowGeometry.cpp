/*
 * Asks the X server about a window over a short-lived connection separate from Qt's own. Both
 * functions first check that Qt runs on xcb, since only there is a WId an X window id. A failed
 * step leaves the result empty. The replies belong to the caller and are freed here, and a
 * connection must be disconnected even when it is in error.
 */
#include "NativeWindowGeometry.h"

#include <QGuiApplication>

#include <cstdlib>
#include <xcb/xcb.h>

namespace platform {

QRect nativeWindowGeometry(WId window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QRect();
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    QRect result;
    if (!xcb_connection_has_error(connection)) {
        const auto id = static_cast<xcb_window_t>(window);
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        if (geometry) {
            // The geometry reply gives x and y relative to the parent, which may be the window
            // manager's frame, so the window's own corner is translated to the root.
            xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr);
            if (origin) {
                result = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
                std::free(origin);
            }
            std::free(geometry);
        }
    }
    xcb_disconnect(connection);
    return result;
}

std::optional<QMargins> nativeFrameExtents(WId window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    std::optional<QMargins> result;
    if (!xcb_connection_has_error(connection)) {
        static const char name[] = "_NET_FRAME_EXTENTS";
        // The 1 asks only for an existing atom: if nobody has created it, the answer is
        // XCB_ATOM_NONE.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                nullptr);
            // Left, right, top, bottom; anything else is no answer.
            if (property && property->format == 32 && xcb_get_property_value_length(property) == 16) {
                const auto *extents = static_cast<const quint32 *>(xcb_get_property_value(property));
                // Limited before the cast, so 4294967295 becomes 10000 and not a negative margin.
                const auto side = [](quint32 v) { return static_cast<int>(qMin<quint32>(v, 10000)); };
                // QMargins takes left, top, right, bottom, so the middle two swap: 1, 2, 30, 4
                // becomes QMargins(1, 30, 2, 4).
                result = QMargins(side(extents[0]), side(extents[2]), side(extents[1]), side(extents[3]));
            }
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return result;
}

} // namespace platform
