// Whether a window system can be reached, asked before Qt is started on it.
#pragma once

#include <QString>

namespace platform {

// Why Qt could not open a window system in this process: empty when it can. Qt's platform
// plug-ins end the whole process when they find no display, so a host without one must be
// told before an application object is created.
QString whyNoDisplay();

} // namespace platform
