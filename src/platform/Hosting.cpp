#include "Hosting.h"

#include <zorv10/zorv10_gui.h>

#include <dlfcn.h>

namespace platform {

bool installPostedEventsHook()
{
    // Nothing to install here: Qt's event dispatcher on this platform is GLib's, so a host that
    // runs a GLib main loop already has Qt's posted events (queued signals among them)
    // delivered; a host without one runs none while it is not inside the dialog, and the
    // dialog's own modal loop delivers them while it is shown.
    return false;
}

void pinLibrary()
{
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&libzorv_gui_show_properties), &info) == 0 || !info.dli_fname)
        return;
    // One extra reference that is never released.
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD);
}

} // namespace platform
