// Datagrams that came back to the network scan: the whole input as one, then the input read as
// a run of datagrams from chosen senders, gathered as a scan gathers them.
#include "FuzzSupport.h"

#include "search/NetworkScan.h"

#include <QSet>
#include <cstdint>

namespace {

void checkOne(const QByteArray &datagram)
{
    const std::optional<NetworkReply> reply = parseDiscoveryReply(datagram);
    if (reply && (!datagram.startsWith(discoveryPattern()) || reply->address.count(QLatin1Char('.')) != 3))
        fuzz::fail("a reply was taken from a datagram without the pattern or an address");
}

// Each record: a length byte, a sender byte, then that many bytes of the datagram. Sender bit 0
// puts the pattern before the bytes; bit 1 sends it from the address it states, else from
// 10.0.0.<the other bits>.
void checkRun(const uint8_t *data, size_t size)
{
    int lines = 0;
    DiscoveryReplies replies({[&lines](const QString &) { ++lines; }, [&lines](const QString &) { ++lines; }});
    QSet<QString> senders;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = data[at];
        const uint8_t mode = data[at + 1];
        at += 2;
        const size_t taken = std::min(length, size - at);
        QByteArray datagram = (mode & 1) ? discoveryPattern() : QByteArray();
        datagram.append(reinterpret_cast<const char *>(data + at), static_cast<int>(taken));
        at += taken;
        const std::optional<NetworkReply> stated = parseDiscoveryReply(datagram);
        const QHostAddress sender = (mode & 2) && stated ? QHostAddress(stated->address)
                                                         : QHostAddress(QStringLiteral("10.0.0.%1").arg(mode >> 2));
        senders.insert(sender.toString());
        replies.take(datagram, sender);
    }
    const QList<NetworkReply> kept = replies.sorted();
    if (kept.size() > MaxDiscoveryReplies || lines > 2 * MaxDiscoveryReplies + 2)
        fuzz::fail("more replies or lines than the bounds");
    for (int i = 0; i < kept.size(); ++i) {
        if (!senders.contains(QHostAddress(kept.at(i).address).toString()))
            fuzz::fail("a reply was kept that no datagram from its address gave");
        if (i == 0)
            continue;
        const NetworkReply &a = kept.at(i - 1);
        const NetworkReply &b = kept.at(i);
        const auto key = [](const NetworkReply &r) { return qMakePair(QHostAddress(r.address).toIPv4Address(), r.port); };
        if (!(key(a) < key(b)))
            fuzz::fail("replies out of order or kept twice");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkOne(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
    checkRun(data, size);
    return 0;
}
