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
        m_why = QStringLiteral("no window manager (openbox) could be started");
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
    // It runs the startup command once it manages the screen and handles requests: a window
    // mapped while it still starts up may be left unmapped.
    char dir[] = "/tmp/zorv-wm-XXXXXX";
    if (!mkdtemp(dir))
        return false;
    const std::string ready = std::string(dir) + "/ready";
    const std::string touch = "touch " + ready;
    // No session manager, and no configuration of the user's: the manager as Debian ships it.
    const char *const argv[] = {"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml",
                                "--startup", touch.c_str(), nullptr};
    m_manager = spawn(argv);
    bool up = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_manager > 0 && !up && std::chrono::steady_clock::now() < deadline) {
        if (exited(m_manager)) {
            m_manager = -1;
            break;
        }
        up = access(ready.c_str(), F_OK) == 0;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unlink(ready.c_str());
    rmdir(dir);
    if (!up)
        stop(m_manager);
    return up;
}
