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

} // namespace platform
