#include "NetworkScan.h"

#include "search/Cp866.h"

#include <QCoreApplication>
#include <QStringList>
#include <QEventLoop>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QPair>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <array>

namespace {

constexpr int PatternSize = 90;
constexpr int ReplyHeaderSize = PatternSize + 6;
constexpr int ListenMs = 1000;
constexpr int CancelCheckMs = 100;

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

quint32 ipv4Of(const QString &address)
{
    return QHostAddress(address).toIPv4Address();
}

// Returns how many requests went out; the targets that refused one are told in one line.
int sendRequests(QUdpSocket &socket, const NetworkScanTargets &targets, const ScanLog &log)
{
    const QByteArray request = discoveryPattern();
    int sent = 0;
    QStringList refused;
    QString reason;
    const auto send = [&](const QHostAddress &to) {
        if (socket.writeDatagram(request, to, targets.port) == request.size()) {
            ++sent;
            return;
        }
        refused << to.toString();
        if (reason.isEmpty())
            reason = socket.errorString();
    };
    for (const ScanInterface &iface : targets.interfaces) {
        QStringList names;
        for (const QHostAddress &broadcast : iface.broadcasts) {
            names << broadcast.toString();
            send(broadcast);
        }
        if (!names.isEmpty())
            log.progress(tr("Сканируем сеть %1 (%2)...").arg(iface.name, names.join(QLatin1Char(','))));
    }
    log.progress(tr("Сканируем сеть (%1)...").arg(targets.limitedBroadcast.toString()));
    send(targets.limitedBroadcast);
    if (!refused.isEmpty())
        log.failure(tr("Запрос сканирования не отправлен на %1 (%2)").arg(refused.join(QLatin1Char(',')), reason));
    return sent;
}

// Reads every datagram waiting; false when the socket fails to give one.
bool readPending(QUdpSocket &socket, DiscoveryReplies &replies)
{
    while (socket.hasPendingDatagrams()) {
        QByteArray datagram(static_cast<int>(std::max<qint64>(socket.pendingDatagramSize(), 0)), '\0');
        QHostAddress sender;
        if (socket.readDatagram(datagram.data(), datagram.size(), &sender) < 0)
            return false;
        replies.take(datagram, sender);
    }
    return true;
}

// The listening window: the thread sleeps in an event loop of its own until a datagram comes,
// the window closes or the cancel flag is seen. (A wait on the socket is no good here: after one
// refused send, Qt takes the wait's time-out for a failure and closes the socket.)
QList<NetworkReply> collectReplies(QUdpSocket &socket, const ScanLog &log, const std::atomic_bool *canceled)
{
    DiscoveryReplies replies(log);
    QEventLoop loop;
    bool failed = false;
    const auto fail = [&] {
        if (!failed)
            log.failure(tr("Сканирование сети прервано (%1)").arg(socket.errorString()));
        failed = true;
        loop.quit();
    };
    const auto read = [&] {
        if (!readPending(socket, replies))
            fail();
    };
    const auto isCanceled = [canceled] { return canceled && *canceled; };

    QTimer window;
    window.setSingleShot(true);
    // A coarse timer may end the window up to 5% early.
    window.setTimerType(Qt::PreciseTimer);
    QTimer cancelCheck;
    QObject::connect(&socket, &QUdpSocket::readyRead, &loop, read);
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &loop, [&](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::BoundState)
            fail();
    });
    QObject::connect(&window, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [&] {
        if (isCanceled())
            loop.quit();
    });
    read();
    if (failed || isCanceled())
        return replies.sorted();
    window.start(ListenMs);
    cancelCheck.start(CancelCheckMs);
    loop.exec();
    return replies.sorted();
}

} // namespace

DiscoveryReplies::DiscoveryReplies(ScanLog log)
    : m_log(std::move(log))
{
}

void DiscoveryReplies::take(const QByteArray &datagram, const QHostAddress &sender)
{
    const std::optional<NetworkReply> reply = parseDiscoveryReply(datagram);
    if (!reply)
        return;
    bool senderIsIpv4 = false;
    const quint32 from = sender.toIPv4Address(&senderIsIpv4);
    if (!senderIsIpv4 || from != ipv4Of(reply->address)) {
        skipForged(*reply, sender);
        return;
    }
    const QPair<quint32, quint16> key(from, reply->port);
    if (m_seen.contains(key))
        return;
    if (m_replies.size() >= MaxDiscoveryReplies) {
        if (!m_overflowed)
            m_log.failure(tr("Ответов на сканирование больше %1: остальные пропущены").arg(MaxDiscoveryReplies));
        m_overflowed = true;
        return;
    }
    m_seen.insert(key);
    m_replies << *reply;
    m_log.progress(tr("Получен ответ на сканирование от %1").arg(reply->address));
}

QList<NetworkReply> DiscoveryReplies::sorted() const
{
    QList<NetworkReply> replies = m_replies;
    std::sort(replies.begin(), replies.end(), [](const NetworkReply &a, const NetworkReply &b) {
        return qMakePair(ipv4Of(a.address), a.port) < qMakePair(ipv4Of(b.address), b.port);
    });
    return replies;
}

void DiscoveryReplies::skipForged(const NetworkReply &reply, const QHostAddress &sender)
{
    ++m_forged;
    if (m_forged <= MaxDiscoveryReplies)
        m_log.failure(tr("Ответ на сканирование от %1 указывает другой адрес (%2): пропущен")
                          .arg(sender.toString(), reply.address));
    else if (m_forged == MaxDiscoveryReplies + 1)
        m_log.failure(tr("Ответов с чужим адресом больше %1: остальные пропущены").arg(MaxDiscoveryReplies));
}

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

QList<NetworkReply> scanNetwork(const NetworkScanTargets &targets, const ScanLog &log, const std::atomic_bool *canceled)
{
    QUdpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    if (!socket.bind(targets.bindAddress, 0)) {
        log.failure(tr("Сканирование сети невозможно: сокет не открыт (%1)").arg(socket.errorString()));
        return {};
    }
    if (sendRequests(socket, targets, log) == 0)
        return {};

    const QList<NetworkReply> replies = collectReplies(socket, log, canceled);
    if (replies.isEmpty())
        log.failure(tr("Нет ответов из сети"));
    return replies;
}
