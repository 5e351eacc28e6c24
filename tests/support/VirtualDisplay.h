// A private X server for the few tests that need real native windows.
#pragma once

#include <QString>
#include <sys/types.h>

class VirtualDisplay
{
public:
    // Starts Xvfb on a free display with one screen of that size ("WIDTHxHEIGHTxDEPTH") and
    // points DISPLAY and QT_QPA_PLATFORM at it; isRunning() is false when no X server could be
    // started (the caller skips, saying why).
    explicit VirtualDisplay(const char *screen = "1280x1024x24");
    ~VirtualDisplay();

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const { return m_pid > 0; }
    QString display() const { return m_display; }

private:
    pid_t m_pid = -1;
    QString m_display;
};
