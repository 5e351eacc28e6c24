#include "OtherQt.h"

#include <QtGlobal>

#include <cstring>
#include <link.h>

namespace platform {

namespace {

// The core library's name up to its version; a build with an infix ("libQt6CoreAbc.so") too.
#if QT_VERSION_MAJOR == 5
constexpr char otherQtCore[] = "libQt6Core";
#else
constexpr char otherQtCore[] = "libQt5Core";
#endif

int findOtherQtCore(dl_phdr_info *info, size_t, void *found)
{
    const char *path = info->dlpi_name;
    if (!path)
        return 0;
    const char *slash = std::strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    if (std::strncmp(name, otherQtCore, sizeof otherQtCore - 1) != 0)
        return 0;
    *static_cast<bool *>(found) = true;
    return 1;
}

} // namespace

const char *libraryForOtherQt()
{
    bool found = false;
    dl_iterate_phdr(findOtherQtCore, &found);
    return found ? ZORV_OTHER_QT_LIBRARY : nullptr;
}

} // namespace platform
