// zorv10-netdevice: an emulated cash register on the network. It answers the discovery
// request by UDP and accepts TCP connections of the driver, on exactly the address given.
#include "Cp866.h"
#include "DiscoveryPattern.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Ports and the reply count are long, the type number() returns, and are range-checked there
// before a port is narrowed to 16 bits.
struct Options {
    std::string bind = "127.0.0.1";
    long discoveryPort = 703;
    long tcpPort = 5555;
    std::string replyAddress; // empty: the bind address
    std::string text;
    long replies = 1;
    std::string readyFile;
};

// The handler does no more than set this flag, which is what a signal handler may do portably; the
// loop in main() reads it.
volatile std::sig_atomic_t stopping = 0;

void onSignal(int)
{
    stopping = 1;
}

void printUsage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: zorv10-netdevice [--bind ADDR] [--discovery-port N] [--tcp-port N]\n"
                 "       [--reply-address A.B.C.D] [--text TEXT] [--replies N] [--ready-file PATH]\n"
                 "       zorv10-netdevice --help\n"
                 "A port of 0 takes any free port; the ready file then tells which: \"<udp> <tcp>\\n\".\n");
}

// Exit code 2 means a bad command line; a failing socket or ready file exits with 1.
[[noreturn]] void usage(const char *reason)
{
    std::fprintf(stderr, "zorv10-netdevice: %s\n", reason);
    printUsage(stderr);
    std::exit(2);
}

// The whole text must be a decimal number: "12x" stops at the x and is refused, and so is an empty
// text. A value too big for long comes back as LONG_MAX, which the upper bound then rejects.
long number(const char *text, long low, long high)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > high)
        usage("bad number");
    return value;
}

// Apart from help, options come in name and value pairs, and a repeated option keeps its last
// value. Help is tested before the check for a value, so it works as the last argument.
Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Asked for, the usage is the answer: on stdout, and no error.
        if (name == "--help" || name == "-h") {
            printUsage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc)
            usage(("missing value of " + name).c_str());
        const char *value = argv[++i];
        if (name == "--bind")
            o.bind = value;
        else if (name == "--discovery-port")
            o.discoveryPort = number(value, 0, 65535);
        else if (name == "--tcp-port")
            o.tcpPort = number(value, 0, 65535);
        else if (name == "--reply-address")
            o.replyAddress = value;
        else if (name == "--text")
            o.text = value;
        else if (name == "--replies")
            o.replies = number(value, 0, 1000);
        else if (name == "--ready-file")
            o.readyFile = value;
        else
            usage(("unknown option " + name).c_str());
    }
    return o;
}

// Takes numeric IPv4 only; a host name is not resolved but ends the program through usage().
sockaddr_in address(const std::string &text, long port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, text.c_str(), &a.sin_addr) != 1)
        usage(("not an IPv4 address: " + text).c_str());
    return a;
}

// Creates a socket that is ready to use, or exits. The conditions stop at the first failing step,
// so perror() still reports that step's errno. SO_REUSEADDR lets a restarted device bind its TCP
// port while old connections linger in TIME_WAIT.
int boundSocket(int type, const sockaddr_in &where)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0
        || (type == SOCK_STREAM && ::listen(fd, 16) != 0)) {
        std::perror("zorv10-netdevice: bind");
        std::exit(1);
    }
    return fd;
}

// Asks the kernel for the bound port, which matters when port 0 was requested and the kernel
// picked one.
uint16_t localPort(int fd)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
    return ntohs(a.sin_port);
}

// Builds the reply once for all requests: 90 pattern bytes, 4 address bytes, 2 port bytes, then
// the text. With an empty text it is 96 bytes long.
std::string reply(const sockaddr_in &device, uint16_t tcpPort, const std::string &text)
{
    std::string datagram(netdevice::discoveryPattern.begin(), netdevice::discoveryPattern.end());
    const auto *addressBytes = reinterpret_cast<const char *>(&device.sin_addr.s_addr); // network order: first part first
    datagram.append(addressBytes, 4);
    // The port goes low byte first, unlike the address: 5555 is 0x15B3 and is sent as B3 15.
    datagram += static_cast<char>(tcpPort & 0xFF);
    datagram += static_cast<char>(tcpPort >> 8);
    return datagram + netdevice::utf8ToCp866(text);
}

void writeReadyFile(const std::string &path, uint16_t udpPort, uint16_t tcpPort)
{
    // Written whole under another name first, so that a reader never sees half of it.
    const std::string partial = path + ".part";
    // The temporary stream is closed at the end of this statement, so the content is flushed
    // before the rename.
    std::ofstream(partial) << udpPort << ' ' << tcpPort << '\n';
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::perror("zorv10-netdevice: ready file");
        std::exit(1);
    }
}

// Handles one datagram per call; further ones keep the socket readable for the next poll.
void answerDiscovery(int udp, const std::string &answer, long replies)
{
    unsigned char request[2048];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t size = ::recvfrom(udp, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&sender), &length);
    // The buffer is larger than the pattern, so a longer datagram shows its real size and is
    // ignored instead of matching by its first 90 bytes. The size test comes first so that the
    // comparison reads received bytes only; it also covers a failed receive, where size is -1.
    if (size != static_cast<ssize_t>(netdevice::discoveryPatternSize)
        || !std::equal(netdevice::discoveryPattern.begin(), netdevice::discoveryPattern.end(), request))
        return;
    // With --replies 0 the device stays silent; higher counts send the same datagram repeatedly.
    for (long i = 0; i < replies; ++i)
        ::sendto(udp, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr *>(&sender), length);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    const int udp = boundSocket(SOCK_DGRAM, address(options.bind, options.discoveryPort));
    const int tcp = boundSocket(SOCK_STREAM, address(options.bind, options.tcpPort));
    const uint16_t tcpPort = localPort(tcp);
    // The port given to address() is a dummy, since reply() reads just the IP from it. The
    // advertised TCP port is the one really bound.
    const std::string answer =
        reply(address(options.replyAddress.empty() ? options.bind : options.replyAddress, 0), tcpPort, options.text);

    // The handlers are set before the ready file appears, so whoever waits for that file can stop
    // the process at once and still get an orderly exit.
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!options.readyFile.empty())
        writeReadyFile(options.readyFile, localPort(udp), tcpPort);

    // Entries 0 and 1 stay the UDP and listening sockets; driver connections follow from index 2.
    std::vector<pollfd> watched = {{udp, POLLIN, 0}, {tcp, POLLIN, 0}};
    while (!stopping) {
        // The timeout bounds how long a stop request can wait if the signal arrives between the
        // loop test and poll(). A poll() interrupted by a signal returns -1 and goes back to that
        // test.
        if (::poll(watched.data(), watched.size(), 200) <= 0)
            continue;
        if (watched[0].revents & POLLIN)
            answerDiscovery(udp, answer, options.replies);
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(tcp, nullptr, nullptr, SOCK_CLOEXEC);
            // The new entry has revents 0, so the loop below skips it in this round; a recv() on
            // it now could block.
            if (client >= 0)
                watched.push_back({client, POLLIN, 0});
        }
        // A driver connection stays until its peer closes it; what it sends is not looked at.
        for (size_t i = 2; i < watched.size();) {
            char data[512];
            // Any event counts, not just POLLIN, so hang-ups and errors reach recv() too. A result
            // of 0 (peer closed) or -1 drops the connection.
            if (watched[i].revents && ::recv(watched[i].fd, data, sizeof data, 0) <= 0) {
                ::close(watched[i].fd);
                // The next entry moves into position i, so i is not advanced here.
                watched.erase(watched.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    for (const pollfd &p : watched)
        ::close(p.fd);
    return 0;
}
