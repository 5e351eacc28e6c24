// Discovery of cash registers on the local networks by a UDP broadcast and their replies.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// The request datagram, and the first 90 bytes of every reply; shared with the devices'
// discovery service.
QByteArray discoveryPattern();

constexpr quint16 DiscoveryPort = 703;

struct NetworkReply {
    QString address; // from the reply's contents, which must be its sender's
    quint16 port = 0;
    QString text;
};

// One interface's broadcast addresses: one datagram each, one log line for all of them.
struct ScanInterface {
    QString name;
    QList<QHostAddress> broadcasts;
};

// Where the scan sends its requests, and the address its socket binds to.
struct NetworkScanTargets {
    QList<ScanInterface> interfaces;
    QHostAddress limitedBroadcast{QHostAddress::Broadcast};
    quint16 port = DiscoveryPort;
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
};

// Computes the targets when a scan starts; tests give loopback targets of their own.
using ScanTargetsSource = std::function<NetworkScanTargets()>;

// Every IPv4 broadcast address of every interface of the machine, 255.255.255.255, port 703.
NetworkScanTargets interfaceScanTargets();

// A datagram of the reply format, or nothing when it is too short or lacks the pattern.
std::optional<NetworkReply> parseDiscoveryReply(const QByteArray &datagram);

struct ScanLog {
    std::function<void(const QString &)> progress;
    std::function<void(const QString &)> failure;
};

// Every reply kept is probed and logged: a network that answers without end must not make the
// search endless or its log unbounded. No real network has this many registers.
constexpr int MaxDiscoveryReplies = 256;

// The replies of one scan as they come: one per address and port, each from the address it
// states, at most MaxDiscoveryReplies. A reply that states another address than its sender's
// is skipped with a failure line (it would steer the probes at any host); those lines are
// bounded as well, and so is every other line written.
class DiscoveryReplies
{
public:
    explicit DiscoveryReplies(ScanLog log);

    void take(const QByteArray &datagram, const QHostAddress &sender);
    // By address, then port, as numbers.
    QList<NetworkReply> sorted() const;

private:
    void skipForged(const NetworkReply &reply, const QHostAddress &sender);

    const ScanLog m_log;
    QList<NetworkReply> m_replies;
    QSet<QPair<quint32, quint16>> m_seen;
    bool m_overflowed = false;
    int m_forged = 0;
};

// Sends the requests, listens for one second and returns the replies, one per address and port,
// ordered by address and port; a reply that states another address than its sender's is skipped
// with a failure line.
// Runs on the calling thread, which owns the socket throughout and sleeps in a local event loop
// while it listens.
// A socket that cannot bind, or that sends no request at all, is one failure line and ends the
// scan at once; a set cancel flag (looked at every 100 ms) ends the listening early.
QList<NetworkReply> scanNetwork(const NetworkScanTargets &targets, const ScanLog &log,
                                const std::atomic_bool *canceled = nullptr);
