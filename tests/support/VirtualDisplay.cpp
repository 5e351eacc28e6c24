#include "VirtualDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the program with its output thrown away (or sent to the pipe's end given); the child's
// pid, or -1.
pid_t spawn(const char *const argv[], int outputFd = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(outputFd >= 0 ? outputFd : devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    return pid;
}

void stop(pid_t &pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

bool exited(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// True once a window manager has announced itself on the root window (the property names its
// check window: "window id # 0x...").
bool managerAnnounced()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const char *const argv[] = {"xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK", nullptr};
    const pid_t pid = spawn(argv, fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return out.find("window id") != std::string::npos;
}

} // namespace

VirtualDisplay::VirtualDisplay(const char *screen, Manager manager)
{
    if (!startServer(screen)) {
        m_why = QStringLiteral("no X server (Xvfb) could be started");
        return;
    }
    setenv("DISPLAY", m_display.toLatin1().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (manager == Manager::Openbox && !startOpenbox())
        m_why = QStringLiteral("no window manager (openbox, with xprop to see it start) could be started");
}

VirtualDisplay::~VirtualDisplay()
{
    stop(m_manager);
    stop(m_server);
}

bool VirtualDisplay::startServer(const char *screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Only the write end is inherited on purpose: Xvfb writes the display number to it.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(fds[1]);
    const char *const argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen, nullptr};
    const pid_t pid = spawn(argv);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes the display number it chose once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    m_server = pid;
    if (number.empty()) {
        stop(m_server);
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromStdString(number);
    return true;
}

bool VirtualDisplay::startOpenbox()
{
    // No session manager, and no configuration of the user's: the manager as Debian ships it.
    const char *const argv[] = {"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml", nullptr};
    m_manager = spawn(argv);
    if (m_manager < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (exited(m_manager)) {
            m_manager = -1;
            return false;
        }
        if (managerAnnounced())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop(m_manager);
    return false;
}
