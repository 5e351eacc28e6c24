// The network scan over loopback: the request sent, the replies kept and their order, the log.
#include "SearchTestSupport.h"

#include "search/NetworkScan.h"

#include <QFuture>
#include <QtConcurrent>
#include <QtTest>

using namespace SearchTest;

namespace {

QByteArray replyDatagram(quint8 a, quint8 b, quint8 c, quint8 d, quint8 portLow, quint8 portHigh,
                         const QByteArray &text = QByteArray())
{
    QByteArray datagram = discoveryPattern();
    for (const quint8 byte : {a, b, c, d, portLow, portHigh})
        datagram.append(static_cast<char>(byte));
    return datagram + text;
}

// A device stand-in on one loopback address: records each request and answers it with the
// datagrams given, sent to the scanning socket.
class Responder : public QObject
{
public:
    Responder(const QHostAddress &address, quint16 port, const QList<QByteArray> &answers)
        : m_answers(answers)
    {
        m_socket.bind(address, port);
        connect(&m_socket, &QUdpSocket::readyRead, this, &Responder::onReadyRead);
    }

    quint16 port() const { return m_socket.localPort(); }
    QList<QByteArray> requests;

private:
    void onReadyRead()
    {
        // One readyRead can stand for several datagrams, so the queue is emptied before returning.
        while (m_socket.hasPendingDatagrams()) {
            // The buffer is sized from the waiting datagram first, because readDatagram drops
            // whatever does not fit.
            QByteArray request(static_cast<int>(m_socket.pendingDatagramSize()), '\0');
            QHostAddress sender;
            quint16 senderPort = 0;
            m_socket.readDatagram(request.data(), request.size(), &sender, &senderPort);
            // Recorded before the sender is looked at, so a request that gets no answer is still
            // counted by the tests.
            requests << request;
            // Only ever back to loopback.
            if (!sender.isLoopback())
                continue;
            // Answers leave in list order from the one socket; repliesOverTheSocket depends on
            // this to know which of two equal ports came first.
            for (const QByteArray &answer : m_answers)
                m_socket.writeDatagram(answer, sender, senderPort);
        }
    }

    QUdpSocket m_socket;
    QList<QByteArray> m_answers;
};

// What one scan returned and the lines it passed to its two callbacks, each list in the order of
// the calls.
struct ScanResult {
    QList<NetworkReply> replies;
    QStringList progress;
    QStringList failures;
};

// Runs the scan on a pool thread, as a search routine does, while this thread answers.
ScanResult scanOnPool(const NetworkScanTargets &targets, std::shared_ptr<std::atomic_bool> canceled = nullptr)
{
    // Shared with the pool thread by value, so the result lives as long as either side still holds
    // it.
    auto result = std::make_shared<ScanResult>();
    QFuture<void> done = QtConcurrent::run([targets, result, canceled] {
        // The callbacks append from the pool thread without a lock. That works because the test
        // thread leaves the lists alone until the future has finished.
        result->replies = scanNetwork(targets, {[result](const QString &t) { result->progress << t; },
                                                [result](const QString &t) { result->failures << t; }},
                                      canceled.get());
    });
    QElapsedTimer waited;
    waited.start();
    while (!done.isFinished() && waited.elapsed() < 10000)
        QTest::qWait(20);
    // Returns at once in the normal case. After the ten seconds it blocks until the scan ends, so
    // the result is not read while the pool thread may still write to it.
    done.waitForFinished();
    return *result;
}

QStringList addressesOf(const QList<NetworkReply> &replies)
{
    QStringList addresses;
    for (const NetworkReply &r : replies)
        addresses << r.address;
    return addresses;
}

// A network that answers one request without end: replies for `count` ports of one address,
// each sent `copies` times, in small batches, so that loopback drops none of them.
class Flood : public QObject
{
public:
    Flood(int count, int copies, quint8 statedLastByte) : m_left(count), m_copies(copies), m_stated(statedLastByte)
    {
        m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                QByteArray request(static_cast<int>(m_socket.pendingDatagramSize()), '\0');
                // The request's content is thrown away; just the sender's address and port are
                // kept, as the destination of the batches.
                m_socket.readDatagram(request.data(), request.size(), &m_to, &m_toPort);
            }
            // A second request while batches are running does not restart the timer. m_to starts
            // as a null address, which is not loopback, so nothing is sent before a request has
            // been read.
            if (m_to.isLoopback() && !m_batches.isActive())
                m_batches.start(10);
        });
        connect(&m_batches, &QTimer::timeout, this, [this] {
            // Up to 32 ports go out per 10 ms tick: 320 ports take ten ticks and 200 take seven,
            // well inside the one-second listening window.
            for (int i = 0; i < 32 && m_left > 0; ++i, --m_left) {
                for (int copy = 0; copy < m_copies; ++copy)
                    m_socket.writeDatagram(replyDatagram(127, 0, 0, m_stated, quint8(m_left % 256), quint8(m_left / 256)),
                                           m_to, m_toPort);
            }
            if (m_left == 0)
                m_batches.stop();
        });
    }

    quint16 port() const { return m_socket.localPort(); }

private:
    QUdpSocket m_socket;
    QTimer m_batches;
    QHostAddress m_to;
    quint16 m_toPort = 0;
    // Ports still to be sent; also the port number stated in the next reply.
    int m_left;
    const int m_copies;
    const quint8 m_stated;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class TestNetworkScan : public QObject
{
    Q_OBJECT

private slots:
    void requestIsThePattern();
    void eachBroadcastAddressGetsADatagram();
    void repliesOverTheSocket();
    void noReplyIsReported();
    void socketFailureIsOneLine_data();
    void socketFailureIsOneLine();
    void refusedTargetIsToldAndTheRestScanned();
    void cancelEndsTheListening();
    void replyFields_data();
    void replyFields();
    void productionTargetsListOnlyIpv4Broadcasts();
    void replyMustComeFromItsAddress_data();
    void replyMustComeFromItsAddress();
    void floodOfRepliesIsCut_data();
    void floodOfRepliesIsCut();
};

void TestNetworkScan::requestIsThePattern()
{
    const QByteArray pattern = discoveryPattern();
    QCOMPARE(pattern.size(), 90);
    QVERIFY(pattern.startsWith("ZORV10-DISCOVERY:"));
    // The 17 characters of the prefix are followed by 73 bytes computed from their index, cut to
    // eight bits: index 17 gives 122, index 36 gives 255, and index 37 gives 262, which wraps to
    // 6.
    for (int i = 17; i < 90; ++i)
        QCOMPARE(static_cast<quint8>(pattern.at(i)), static_cast<quint8>((i * 7 + 3) & 0xFF));
}

void TestNetworkScan::eachBroadcastAddressGetsADatagram()
{
    Responder first(QHostAddress(QStringLiteral("127.0.0.1")), 0, {});
    const quint16 port = first.port();
    Responder second(QHostAddress(QStringLiteral("127.0.0.2")), port, {});
    Responder third(QHostAddress(QStringLiteral("127.0.0.3")), port, {});
    Responder limited(QHostAddress(QStringLiteral("127.0.0.4")), port, {});
    QCOMPARE(second.port(), port);
    QCOMPARE(third.port(), port);
    QCOMPARE(limited.port(), port);

    // Two addresses on one interface, one on another, an interface with none, and the limited
    // broadcast: four datagrams are expected. The interface without addresses must also leave no
    // progress line.
    const NetworkScanTargets targets = loopbackTargets(
        {{QStringLiteral("lo-a"), {QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.0.2"))}},
         {QStringLiteral("lo-b"), {QHostAddress(QStringLiteral("127.0.0.3"))}},
         {QStringLiteral("lo-v6"), {}}},
        QHostAddress(QStringLiteral("127.0.0.4")), port);
    const ScanResult result = scanOnPool(targets);

    for (const Responder *r : {&first, &second, &third, &limited}) {
        QCOMPARE(r->requests.size(), 1);
        QCOMPARE(r->requests.first(), discoveryPattern());
    }
    QCOMPARE(result.progress, (QStringList{QStringLiteral("Сканируем сеть lo-a (127.0.0.1,127.0.0.2)..."),
                                           QStringLiteral("Сканируем сеть lo-b (127.0.0.3)..."),
                                           QStringLiteral("Сканируем сеть (127.0.0.4)...")}));
    QCOMPARE(result.failures, QStringList{QStringLiteral("Нет ответов из сети")});
    QVERIFY(result.replies.isEmpty());
}

void TestNetworkScan::repliesOverTheSocket()
{
    QByteArray wrongPattern = replyDatagram(127, 0, 0, 9, 0xB3, 0x15);
    // One flipped bit in the computed part of the pattern, with length and prefix intact, must be
    // enough to reject the datagram.
    wrongPattern[50] = static_cast<char>(wrongPattern.at(50) ^ 0x01);
    const QByteArray exact = replyDatagram(127, 0, 0, 10, 0xB3, 0x15);
    Responder nine(QHostAddress(QStringLiteral("127.0.0.9")), 0,
                   {replyDatagram(127, 0, 0, 9, 0x02, 0x00, QByteArrayLiteral("nine")), exact.left(95), wrongPattern,
                    replyDatagram(127, 0, 0, 9, 0x02, 0x00, QByteArrayLiteral("again")),
                    replyDatagram(127, 0, 0, 9, 0x01, 0x00)});
    const quint16 port = nine.port();
    Responder ten(QHostAddress(QStringLiteral("127.0.0.10")), port, {exact});
    // Names a host it is not: its replies would steer the probes anywhere.
    Responder forger(QHostAddress(QStringLiteral("127.0.0.5")), port,
                     {replyDatagram(192, 168, 0, 5, 0xB3, 0x15), replyDatagram(127, 0, 0, 9, 0x03, 0x00)});
    const ScanResult result = scanOnPool(loopbackTargets(
        {{QStringLiteral("lo"), {QHostAddress(QStringLiteral("127.0.0.9")), QHostAddress(QStringLiteral("127.0.0.10"))}}},
        QHostAddress(QStringLiteral("127.0.0.5")), port));

    // One entry per address and port, the first reply's; ordered by address and port as numbers.
    QCOMPARE(addressesOf(result.replies), (QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.9"),
                                                       QStringLiteral("127.0.0.10")}));
    QCOMPARE(result.replies.at(0).port, quint16(1));
    QCOMPARE(result.replies.at(1).port, quint16(2));
    QCOMPARE(result.replies.at(1).text, QStringLiteral("nine"));
    // Bytes 0xB3 and 0x15, low byte first, make 0x15B3, which is 5555.
    QCOMPARE(result.replies.at(2).port, quint16(5555));
    QCOMPARE(result.replies.at(2).text, QString());
    QStringList received = result.progress.filter(QStringLiteral("Получен ответ"));
    // The order in which two separate sockets answer is not fixed, so the lines are sorted before
    // comparing. This sort is by text, which is why .10 comes first here.
    received.sort();
    QCOMPARE(received, (QStringList{QStringLiteral("Получен ответ на сканирование от 127.0.0.10"),
                                    QStringLiteral("Получен ответ на сканирование от 127.0.0.9"),
                                    QStringLiteral("Получен ответ на сканирование от 127.0.0.9")}));
    // Damaged datagrams and duplicates leave no failure line; a reply naming another address does,
    // one line each. The second forged reply names a host that really answers, and it is refused
    // all the same.
    QCOMPARE(result.failures,
             (QStringList{QStringLiteral("Ответ на сканирование от 127.0.0.5 указывает другой адрес (192.168.0.5): пропущен"),
                          QStringLiteral("Ответ на сканирование от 127.0.0.5 указывает другой адрес (127.0.0.9): пропущен")}));
}

void TestNetworkScan::noReplyIsReported()
{
    const SilentPort silent;
    const QtMessages messages;
    QElapsedTimer took;
    took.start();
    const ScanResult result = scanOnPool(silent.targets());
    // Silence is reported through the failure callback alone, and Qt's own message log stays
    // empty.
    QCOMPARE(messages.seen(), QStringList());
    QVERIFY(result.replies.isEmpty());
    QCOMPARE(result.failures, QStringList{QStringLiteral("Нет ответов из сети")});
    // The listening window is a second, whether or not anything comes.
    QVERIFY2(took.elapsed() >= 1000, qPrintable(QString::number(took.elapsed())));
}

void TestNetworkScan::socketFailureIsOneLine_data()
{
    QTest::addColumn<QString>("bindAddress");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("progressLines");
    // 192.0.2.1 belongs to no machine: the bind fails and nothing is sent anywhere.
    QTest::newRow("cannot bind") << "192.0.2.1" << quint16(1) << "Сканирование сети невозможно: сокет не открыт (" << 0;
    // The kernel refuses datagrams to port 0.
    QTest::newRow("cannot send") << "127.0.0.1" << quint16(0)
                                 << "Запрос сканирования не отправлен на 127.0.0.1,127.0.0.5 (" << 2;
}

// A socket that cannot bind or send is one failure line with the reason; the scan ends at once
// and Qt prints nothing.
void TestNetworkScan::socketFailureIsOneLine()
{
    QFETCH(QString, bindAddress);
    QFETCH(quint16, port);
    NetworkScanTargets targets = loopbackTargets({{QStringLiteral("lo"), {QHostAddress(QHostAddress::LocalHost)}}},
                                                 QHostAddress(QStringLiteral("127.0.0.5")), port);
    targets.bindAddress = QHostAddress(bindAddress);
    const QtMessages messages;
    const ScanResult result = scanOnPool(targets);

    // Both refused addresses share the one line, and the line about getting no replies must not be
    // added to it.
    QCOMPARE(result.failures.size(), 1);
    QFETCH(QString, line);
    QVERIFY2(result.failures.first().startsWith(line) && result.failures.first().endsWith(QLatin1Char(')')),
             qPrintable(result.failures.first()));
    // The prefix plus the closing bracket is the length of a line with an empty reason, so
    // anything longer has at least one character of explanation.
    QVERIFY2(result.failures.first().size() > line.size() + 1, "the reason is given");
    QTEST(int(result.progress.size()), "progressLines");
    QVERIFY(result.replies.isEmpty());
    QCOMPARE(messages.seen(), QStringList());
}

// One target that refuses the request (an IPv6 address on the IPv4 socket) is told; the others
// are scanned as usual.
void TestNetworkScan::refusedTargetIsToldAndTheRestScanned()
{
    Responder device(QHostAddress(QHostAddress::LocalHost), 0, {replyDatagram(127, 0, 0, 1, 0xB3, 0x15)});
    NetworkScanTargets targets = loopbackTargets({{QStringLiteral("lo"), {QHostAddress(QHostAddress::LocalHost)}}},
                                                 QHostAddress(QStringLiteral("::1")), device.port());
    const QtMessages messages;
    const ScanResult result = scanOnPool(targets);

    QCOMPARE(addressesOf(result.replies), QStringList{QStringLiteral("127.0.0.1")});
    // The count of one also shows that the line about silence is absent, since the IPv4 device did
    // answer.
    QVERIFY2(result.failures.size() == 1, qPrintable(result.failures.join(" | ")));
    QVERIFY2(result.failures.first().startsWith(QStringLiteral("Запрос сканирования не отправлен на ::1 (")),
             qPrintable(result.failures.first()));
    QCOMPARE(messages.seen(), QStringList());
}

// A search that is stopped does not sit out the listening window; the requests went out.
void TestNetworkScan::cancelEndsTheListening()
{
    Responder device(QHostAddress(QHostAddress::LocalHost), 0, {});
    // The flag is already set when the scan starts, so the outcome does not depend on timing.
    const auto canceled = std::make_shared<std::atomic_bool>(true);
    const ScanResult result = scanOnPool(loopbackTargets({{QStringLiteral("lo"), {QHostAddress(QHostAddress::LocalHost)}}},
                                                         QHostAddress(QStringLiteral("127.0.0.5")), device.port()),
                                         canceled);
    // The scan may return before this thread has read the request, which then still waits in the
    // device's socket. QTRY_COMPARE keeps the event loop running until it is recorded.
    QTRY_COMPARE(device.requests.size(), 1);
    QVERIFY(result.replies.isEmpty());
    QCOMPARE(result.failures, QStringList{QStringLiteral("Нет ответов из сети")});
}

void TestNetworkScan::replyFields_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");

    const QByteArray exact = replyDatagram(192, 168, 0, 5, 0xB3, 0x15);
    QByteArray badFirst = exact;
    // A lower-case z in place of the capital: the pattern is compared byte for byte, case
    // included.
    badFirst[0] = 'z';
    QByteArray badLast = exact;
    // Index 89 is the last byte of the pattern, just before the address, so a comparison that
    // stops one byte early would let this row through.
    badLast[89] = static_cast<char>(badLast.at(89) + 1);

    // 96 bytes is the shortest reply accepted: 90 of pattern, four of address, two of port, and no
    // text.
    QTest::newRow("96 bytes, empty text") << exact << true << "192.168.0.5" << 5555 << "";
    QTest::newRow("95 bytes") << exact.left(95) << false << "" << 0 << "";
    QTest::newRow("the pattern alone") << discoveryPattern() << false << "" << 0 << "";
    QTest::newRow("empty") << QByteArray() << false << "" << 0 << "";
    QTest::newRow("first pattern byte wrong") << badFirst << false << "" << 0 << "";
    QTest::newRow("last pattern byte wrong") << badLast << false << "" << 0 << "";
    // A byte of 0xFF read as a signed char would be -1; the expected address and port 65535 hold
    // only if each byte is taken as unsigned.
    QTest::newRow("bytes 255 stay unsigned") << replyDatagram(255, 255, 0, 255, 0xFF, 0xFF) << true
                                             << "255.255.0.255" << 65535 << "";
    QTest::newRow("port 0 taken as it is") << replyDatagram(10, 0, 0, 1, 0, 0) << true << "10.0.0.1" << 0 << "";
    // The literal is split after \xfc because a hex escape takes as many hex digits as follow, and
    // the 1 would be read as part of it.
    QTest::newRow("cp866 text") << replyDatagram(10, 0, 0, 1, 0xB3, 0x15, QByteArray("\x8a\xa0\xe1\xe1\xa0 \xfc" "1"))
                                << true << "10.0.0.1" << 5555 << "Касса №1";
    QByteArray upperHalf;
    // The counter is an int because an eight-bit one would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        upperHalf += static_cast<char>(byte);
    QTest::newRow("cp866, every byte above ASCII")
        << replyDatagram(10, 0, 0, 1, 0xB3, 0x15, upperHalf) << true << "10.0.0.1" << 5555
        << "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■ ";
}

void TestNetworkScan::replyFields()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, accepted);
    const std::optional<NetworkReply> reply = parseDiscoveryReply(datagram);
    QCOMPARE(reply.has_value(), accepted);
    // Rejected rows carry filler in the last three columns, so the test stops before comparing
    // them.
    if (!accepted)
        return;
    QTEST(reply->address, "address");
    QTEST(int(reply->port), "port");
    QTEST(reply->text, "text");
}

void TestNetworkScan::productionTargetsListOnlyIpv4Broadcasts()
{
    // Computing the targets sends nothing.
    const NetworkScanTargets targets = interfaceScanTargets();
    QCOMPARE(targets.port, quint16(703));
    QCOMPARE(targets.limitedBroadcast.toString(), QStringLiteral("255.255.255.255"));
    // The result depends on the machine. With no suitable interface the loop has nothing to check,
    // but an interface that is listed must have at least one address.
    for (const ScanInterface &iface : targets.interfaces) {
        QVERIFY(!iface.broadcasts.isEmpty());
        for (const QHostAddress &address : iface.broadcasts)
            QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    }
}

void TestNetworkScan::replyMustComeFromItsAddress_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("kept");
    QTest::newRow("its own address") << "10.0.0.7" << true;
    // An IPv4 sender can be shown in its IPv6-mapped form; it is the same host, so the reply is
    // kept.
    QTest::newRow("its own address, IPv4 in IPv6") << "::ffff:10.0.0.7" << true;
    QTest::newRow("a neighbour") << "10.0.0.8" << false;
    QTest::newRow("an IPv6 host") << "fd00::7" << false;
    QTest::newRow("no address") << "" << false;
}

void TestNetworkScan::replyMustComeFromItsAddress()
{
    QStringList progress;
    QStringList failures;
    // Feeds the collector directly, with no socket, so any sender address can be tried. The
    // callbacks hold references to the two lists, which are declared first and so outlive the
    // collector.
    DiscoveryReplies replies({[&](const QString &t) { progress << t; }, [&](const QString &t) { failures << t; }});
    QFETCH(QString, sender);
    replies.take(replyDatagram(10, 0, 0, 7, 0xB3, 0x15), QHostAddress(sender));

    QFETCH(bool, kept);
    QCOMPARE(addressesOf(replies.sorted()), kept ? QStringList{"10.0.0.7"} : QStringList());
    // A kept reply gives one progress line and no failure; a refused one gives the reverse.
    QCOMPARE(progress.size(), kept ? 1 : 0);
    QCOMPARE(failures, kept ? QStringList()
                            : QStringList{QStringLiteral("Ответ на сканирование от %1 указывает другой адрес (10.0.0.7): пропущен")
                                              .arg(QHostAddress(sender).toString())});
}

void TestNetworkScan::floodOfRepliesIsCut_data()
{
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("statedLastByte");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QStringList>("failures");
    QTest::newRow("past the limit") << 256 + 64 << 1 << 1 << 256
                                    << QStringList{"Ответов на сканирование больше 256: остальные пропущены"};
    // Duplicates neither count against the limit nor are kept twice.
    QTest::newRow("every reply twice") << 200 << 2 << 1 << 200 << QStringList();
    QStringList forged;
    // The 320 forged replies give 256 separate lines, then one line for the rest, then the line
    // about silence because none was kept: 258 in all.
    for (int i = 0; i < 256; ++i)
        forged << QStringLiteral("Ответ на сканирование от 127.0.0.1 указывает другой адрес (127.0.0.7): пропущен");
    forged << QStringLiteral("Ответов с чужим адресом больше 256: остальные пропущены")
           << QStringLiteral("Нет ответов из сети");
    QTest::newRow("forged past the limit") << 256 + 64 << 1 << 7 << 0 << forged;
}

// Every reply kept is probed later and every line is logged: a network that answers without
// end gives at most 256 of each, and one line saying the rest were dropped.
void TestNetworkScan::floodOfRepliesIsCut()
{
    QFETCH(int, ports);
    QFETCH(int, copies);
    QFETCH(int, statedLastByte);
    Flood flood(ports, copies, quint8(statedLastByte));
    // No interfaces are given, so the limited broadcast is the single target and the flood gets
    // one request.
    const ScanResult result = scanOnPool(loopbackTargets({}, QHostAddress(QHostAddress::LocalHost), flood.port()));
    QTEST(int(result.replies.size()), "kept");
    QTEST(int(result.progress.filter(QStringLiteral("Получен ответ")).size()), "kept");
    QTEST(result.failures, "failures");
    // Strictly ascending ports prove both the sorting and the absence of duplicates, as the
    // address is the same throughout.
    for (int i = 1; i < result.replies.size(); ++i)
        QVERIFY(result.replies.at(i - 1).port < result.replies.at(i).port);
}

QTEST_GUILESS_MAIN(TestNetworkScan)
#include "tst_networkscan.moc"
