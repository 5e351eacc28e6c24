// Whether the process runs the other Qt major than the one this library is built for.
#pragma once

namespace platform {

// The file name of this library built for the other Qt major ("libzorv10_gui-qt6.so.10"), when
// that major's Qt is loaded in the process; null when it is not. One process cannot run two Qt
// majors' widgets: ours would make an application object of its own beside the host's, whose
// windows then stand still, and take a host's widget for one of its own. Calls nothing of Qt,
// so that it can be asked before anything of Qt runs.
const char *libraryForOtherQt();

} // namespace platform
