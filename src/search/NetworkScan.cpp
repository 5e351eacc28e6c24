#include "NetworkScan.h"

#include "search/Cp866.h"

#include <QCoreApplication>
#include <QStringList>
#include <QEventLoop>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <array>

namespace {

constexpr int PatternSize = 90;
constexpr int ReplyHeaderSize = PatternSize + 6;
constexpr int ListenMs = 1000;
constexpr int CancelCheckMs = 100;
// Every reply kept is probed and logged: a network that answers without end must not make the
// search endless or its log unbounded. No real network has this many registers.
constexpr int MaxReplies = 256;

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

// Reads every datagram waiting; false when the socket fails to give one. Replies past the
// limit are read and dropped, told once.
bool readPending(QUdpSocket &socket, QList<NetworkReply> &replies, bool &overflowed, const ScanLog &log)
{
    while (socket.hasPendingDatagrams()) {
        QByteArray datagram(static_cast<int>(std::max<qint64>(socket.pendingDatagramSize(), 0)), '\0');
        if (socket.readDatagram(datagram.data(), datagram.size()) < 0)
            return false;
        if (const std::optional<NetworkReply> reply = parseDiscoveryReply(datagram)) {
            if (replies.size() >= MaxReplies) {
                if (!overflowed)
                    log.failure(tr("Ответов на сканирование больше %1: остальные пропущены").arg(MaxReplies));
                overflowed = true;
                continue;
            }
            replies << *reply;
            log.progress(tr("Получен ответ на сканирование от %1").arg(reply->address));
        }
    }
    return true;
}

// The listening window: the thread sleeps in an event loop of its own until a datagram comes,
// the window closes or the cancel flag is seen. (A wait on the socket is no good here: after one
// refused send, Qt takes the wait's time-out for a failure and closes the socket.)
QList<NetworkReply> collectReplies(QUdpSocket &socket, const ScanLog &log, const std::atomic_bool *canceled)
{
    QList<NetworkReply> replies;
    QEventLoop loop;
    bool failed = false;
    bool overflowed = false;
    const auto fail = [&] {
        if (!failed)
            log.failure(tr("Сканирование сети прервано (%1)").arg(socket.errorString()));
        failed = true;
        loop.quit();
    };
    const auto read = [&] {
        if (!readPending(socket, replies, overflowed, log))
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
        return replies;
    window.start(ListenMs);
    cancelCheck.start(CancelCheckMs);
    loop.exec();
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

    QList<NetworkReply> replies = collectReplies(socket, log, canceled);
    std::stable_sort(replies.begin(), replies.end(), [](const NetworkReply &a, const NetworkReply &b) {
        return a.address.toLower() < b.address.toLower();
    });
    if (replies.isEmpty())
        log.failure(tr("Нет ответов из сети"));
    return replies;
}
