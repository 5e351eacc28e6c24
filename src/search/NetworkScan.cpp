#include "NetworkScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTextCodec>
#include <QUdpSocket>
#include <algorithm>
#include <array>

namespace {

constexpr int PatternSize = 90;
constexpr int ReplyHeaderSize = PatternSize + 6;
constexpr int ListenMs = 1000;
constexpr int PassWaitMs = 100;

constexpr std::array<char, PatternSize> makePattern()
{
    constexpr char prefix[] = "ZORV10-DISCOVERY:";
    constexpr int prefixSize = sizeof(prefix) - 1;
    std::array<char, PatternSize> bytes{};
    for (int i = 0; i < PatternSize; ++i)
        bytes[i] = static_cast<char>(i < prefixSize ? prefix[i] : (i * 7 + 3) & 0xFF);
    return bytes;
}

constexpr std::array<char, PatternSize> Pattern = makePattern();

QString tr(const char *text)
{
    return QCoreApplication::translate("NetworkScan", text);
}

QString decodeCp866(const QByteArray &bytes)
{
    if (QTextCodec *codec = QTextCodec::codecForName("cp866"))
        return codec->toUnicode(bytes);
    return QString::fromLatin1(bytes);
}

void sendRequests(QUdpSocket &socket, const NetworkScanTargets &targets, const ScanLog &log)
{
    const QByteArray request = discoveryPattern();
    for (const ScanInterface &iface : targets.interfaces) {
        QStringList names;
        for (const QHostAddress &broadcast : iface.broadcasts) {
            names << broadcast.toString();
            socket.writeDatagram(request, broadcast, targets.port);
        }
        if (!names.isEmpty())
            log.progress(tr("Сканируем сеть %1 (%2)...").arg(iface.name, names.join(QLatin1Char(','))));
    }
    log.progress(tr("Сканируем сеть (%1)...").arg(targets.limitedBroadcast.toString()));
    socket.writeDatagram(request, targets.limitedBroadcast, targets.port);
}

QList<NetworkReply> collectReplies(QUdpSocket &socket, const ScanLog &log)
{
    QList<NetworkReply> replies;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ListenMs) {
        QCoreApplication::processEvents();
        if (!socket.hasPendingDatagrams()) {
            socket.waitForReadyRead(PassWaitMs);
            continue;
        }
        QByteArray datagram(static_cast<int>(std::max<qint64>(socket.pendingDatagramSize(), 0)), '\0');
        socket.readDatagram(datagram.data(), datagram.size());
        if (const std::optional<NetworkReply> reply = parseDiscoveryReply(datagram)) {
            replies << *reply;
            log.progress(tr("Получен ответ на сканирование от %1").arg(reply->address));
        }
    }
    return replies;
}

} // namespace

QByteArray discoveryPattern()
{
    return QByteArray(Pattern.data(), PatternSize);
}

NetworkScanTargets interfaceScanTargets()
{
    NetworkScanTargets targets;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        ScanInterface group{iface.name(), {}};
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast().isNull())
                group.broadcasts << entry.broadcast();
        }
        if (!group.broadcasts.isEmpty())
            targets.interfaces << group;
    }
    return targets;
}

std::optional<NetworkReply> parseDiscoveryReply(const QByteArray &datagram)
{
    if (datagram.size() < ReplyHeaderSize || !datagram.startsWith(discoveryPattern()))
        return std::nullopt;
    const auto byte = [&datagram](int offset) { return static_cast<quint8>(datagram.at(offset)); };
    NetworkReply reply;
    reply.address = QStringLiteral("%1.%2.%3.%4")
                        .arg(byte(PatternSize))
                        .arg(byte(PatternSize + 1))
                        .arg(byte(PatternSize + 2))
                        .arg(byte(PatternSize + 3));
    reply.port = static_cast<quint16>(byte(PatternSize + 4) + 256 * byte(PatternSize + 5));
    reply.text = decodeCp866(datagram.mid(ReplyHeaderSize));
    return reply;
}

QList<NetworkReply> scanNetwork(const NetworkScanTargets &targets, const ScanLog &log)
{
    QUdpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    sendRequests(socket, targets, log);

    QList<NetworkReply> replies = collectReplies(socket, log);
    std::stable_sort(replies.begin(), replies.end(), [](const NetworkReply &a, const NetworkReply &b) {
        return a.address.toLower() < b.address.toLower();
    });
    if (replies.isEmpty())
        log.failure(tr("Нет ответов из сети"));
    return replies;
}
