// What hosting the dialog needs of the operating system, behind one small interface.
#pragma once

namespace platform {

// Lets the host's own message loop deliver Qt's posted events. Returns true when it installed
// something.
bool installPostedEventsHook();

// Keeps this library loaded after the host unloads it, so the application object it created
// (whose argv lives here) and the hook stay valid. Runs once per process.
void pinLibrary();

} // namespace platform
