// What the harnesses share: the application the library's widgets and texts need, created
// once on the offscreen platform, and a handle of the simulated driver core.
#pragma once

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZORV10_LOG_FILE", "");
    qputenv("ZORV10_SIM_WORLD", "");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// A handle of the default world, connected to a device when `connected`, so that parameter
// reads get the device's values. Lives for the whole run.
inline libzorv_handle worldHandle(bool connected)
{
    zorvsim_reset();
    libzorv_handle handle = nullptr;
    if (libzorv_create(&handle) < 0 || !handle) {
        std::fprintf(stderr, "the simulated driver core gave no handle\n");
        std::abort();
    }
    if (connected
        && (libzorv_set_settings(handle, L"{\"Model\": 500, \"Port\": 1, \"UsbDevicePath\": \"auto\"}") < 0
            || libzorv_open(handle) < 0)) {
        std::fprintf(stderr, "the default world's USB device does not answer\n");
        std::abort();
    }
    return handle;
}

// Called at each input: the driver core's trace and log would otherwise grow for the whole run.
inline void forgetCalls()
{
    zorvsim_clear_trace();
    zorvsim_clear_log();
}

// The input as the UTF-8 text a driver core call would hand over (a zero byte ends it there).
inline std::string inputText(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    return bytes.substr(0, bytes.find('\0'));
}

// A fault the harness found that no sanitizer reports.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace fuzz
