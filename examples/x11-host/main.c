/* An X11 host without any toolkit: shows the driver properties dialog as a modal child of its
 * own xcb window (mode 0, the window id as the parent). */
#include <zorv10/libzorv10.h>
#include <zorv10/zorv10_gui.h>

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

static const char title[] = "Касса (X11)";

static xcb_window_t createWindow(xcb_connection_t *connection)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 800, 600, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_intern_atom_reply_t *utf8 =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 11, "UTF8_STRING"), NULL);
    xcb_intern_atom_reply_t *name =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 12, "_NET_WM_NAME"), NULL);
    if (utf8 && name)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, name->atom, utf8->atom, 8,
                            (uint32_t)strlen(title), title);
    free(utf8);
    free(name);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return window;
}

/* The dialog is centred over the window, so the window is shown before it is called. An X
 * server that never shows it ends the host rather than leaving it waiting: 1 shown, 0 the
 * connection closed, -1 not shown within the time. */
static const int shownWithinMs = 30000;

static long long nowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int waitUntilShown(xcb_connection_t *connection)
{
    const long long deadline = nowMs() + shownWithinMs;
    struct pollfd readable = {xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        /* What xcb has already read first: the socket may hold nothing more. */
        xcb_generic_event_t *event;
        while ((event = xcb_poll_for_event(connection))) {
            const int exposed = (event->response_type & 0x7f) == XCB_EXPOSE;
            free(event);
            if (exposed)
                return 1;
        }
        if (xcb_connection_has_error(connection))
            return 0;
        const long long left = deadline - nowMs();
        if (left <= 0)
            return -1;
        if (poll(&readable, 1, (int)left) < 0 && errno != EINTR)
            return 0;
    }
}

int main(void)
{
    xcb_connection_t *connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "no X display\n");
        xcb_disconnect(connection);
        return 1;
    }
    const xcb_window_t window = createWindow(connection);
    const int shown = waitUntilShown(connection);
    if (shown <= 0) {
        if (shown < 0)
            fprintf(stderr, "the X server did not show the window within %d s\n", shownWithinMs / 1000);
        else
            fprintf(stderr, "the X connection closed\n");
        xcb_disconnect(connection);
        return 1;
    }

    libzorv_handle handle = NULL;
    if (libzorv_create(&handle) < 0 || handle == NULL) {
        fprintf(stderr, "the driver core could not create a handle\n");
        xcb_disconnect(connection);
        return 1;
    }
    const int result = libzorv_gui_show_properties(handle, 0, (void *)(uintptr_t)window, "");
    printf("result: %d\n", result);
    libzorv_destroy(&handle);

    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
    return 0;
}
