// A private X server for the few tests that need real native windows, with a window manager
// on it for those that measure what the user sees (the frame the manager draws counts).
#pragma once

#include <QString>
#include <sys/types.h>

// What a test program that needs this display returns when it cannot be had: ctest then counts the
// test as not run, where a plain 0 would count a test that checked nothing as passed.
constexpr int kDisplayUnavailableExitCode = 77;

class VirtualDisplay
{
public:
    enum class Manager { None, Openbox };

    // Starts Xvfb on a free display with one screen of that size ("WIDTHxHEIGHTxDEPTH"), and the
    // window manager on it when asked for (waiting until it manages the screen), and points
    // DISPLAY and QT_QPA_PLATFORM at it; isRunning() is false when either could not be started
    // (the caller skips, saying why()).
    explicit VirtualDisplay(const char *screen = "1280x1024x24", Manager manager = Manager::None);
    ~VirtualDisplay();

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const { return m_server > 0 && m_why.isEmpty(); }
    QString display() const { return m_display; }
    // Why the display is not running, for the caller's SKIP line.
    QString why() const { return m_why; }

private:
    bool startServer(const char *screen);
    bool startOpenbox();

    pid_t m_server = -1;
    pid_t m_manager = -1;
    QString m_display;
    QString m_why;
};
