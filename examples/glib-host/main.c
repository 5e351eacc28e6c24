/* A host whose main loop is GLib's: a timer of its own ticks all along, the driver properties
 * dialog is shown from an idle callback, and the loop goes on once it has returned. */
#include <zorv10/libzorv10.h>
#include <zorv10/zorv10_gui.h>

#include <glib.h>
#include <stdio.h>

enum { TICK_MS = 50, TICKS_AFTER_DIALOG = 5 };

typedef struct {
    GMainLoop *loop;
    libzorv_handle handle;
    int result;
    gboolean dialogDone;
    unsigned ticksBefore; /* before the dialog returned, while it was up among them */
    unsigned ticksAfter;
} Host;

static gboolean onTick(gpointer data)
{
    Host *host = data;
    if (!host->dialogDone) {
        ++host->ticksBefore;
        return G_SOURCE_CONTINUE;
    }
    if (++host->ticksAfter < TICKS_AFTER_DIALOG)
        return G_SOURCE_CONTINUE;
    g_main_loop_quit(host->loop);
    return G_SOURCE_REMOVE;
}

static gboolean onIdle(gpointer data)
{
    Host *host = data;
    host->result = libzorv_gui_show_properties(host->handle, 2, NULL, "");
    host->dialogDone = TRUE;
    printf("result: %d\n", host->result);
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

int main(void)
{
    Host host = {0};
    if (libzorv_create(&host.handle) < 0 || host.handle == NULL) {
        fprintf(stderr, "the driver core could not create a handle\n");
        return 1;
    }
    host.loop = g_main_loop_new(NULL, FALSE);
    g_timeout_add(TICK_MS, onTick, &host);
    g_idle_add(onIdle, &host);
    g_main_loop_run(host.loop);
    printf("timer ticks: %u before the dialog returned, %u after\n", host.ticksBefore, host.ticksAfter);
    g_main_loop_unref(host.loop);
    libzorv_destroy(&host.handle);
    return 0;
}
