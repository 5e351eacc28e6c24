// A TCP connection with a time-out.
#include "TcpConnect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

// The returned socket is still non-blocking, and the caller owns it and must close it.
int connectTcp(const std::string &address, long port, int timeoutMs)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // The range is checked before the cast to 16 bits, where 65537 would turn into port 1.
    if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return -1;
    target.sin_port = htons(static_cast<uint16_t>(port));

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // A socket also becomes writable when the connection fails, so SO_ERROR has to tell the
        // two apart. On a time-out poll returns 0 and result stays non-zero.
        if (::poll(&waiting, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0
            && error == 0)
            result = 0;
    }
    if (result != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace sim
