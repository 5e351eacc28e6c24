// The emulated network device on loopback: discovery replies and the driver's TCP/IP open.
#include "SimTest.h"

#include <QtNetwork>
#include <QtTest>

using namespace simtest;

namespace {

// The discovery request, built from its definition rather than from the device's constant.
QByteArray discoveryRequest()
{
    // The text fills bytes 0 to 16 and the loop bytes 17 to 89, 90 in all. The mask keeps the low
    // eight bits: position 17 gives 122, position 37 gives 262 and so 6. The cast avoids a
    // narrowing surprise where char is signed.
    QByteArray pattern("ZORV10-DISCOVERY:");
    for (int i = 17; i < 90; ++i)
        pattern += static_cast<char>((i * 7 + 3) & 0xFF);
    return pattern;
}

// One netdevice process on free loopback ports, stopped with the test.
class NetDevice {
public:
    explicit NetDevice(const QStringList &extra)
    {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Port 0 lets the system choose free ports, so parallel runs do not collide; the ready
        // file is how the test learns the numbers. Extra options come last.
        process.start(ZORV10_NETDEVICE, QStringList{"--bind", "127.0.0.1", "--discovery-port", "0",
                                                    "--tcp-port", "0", "--ready-file", readyFile()}
                                             + extra);
    }
    ~NetDevice()
    {
        // Asks the process to end and kills it after five seconds. This runs before the members
        // are destroyed, so the process is stopped before its directory is removed.
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
    QString readyFile() const { return dir.filePath("ready"); }
    // Must succeed before the port members are used; until then they are 0. The file holds the UDP
    // port, a space and the TCP port, for example "40001 40002". A missing or unreadable number
    // becomes 0 and makes the result false.
    bool waitReady()
    {
        QFile ready(readyFile());
        QElapsedTimer waited;
        waited.start();
        // Gives up after ten seconds, or at once when the process has ended. qWait() runs the
        // event loop, which QProcess needs to notice that end.
        while (!ready.exists() && waited.elapsed() < 10000 && process.state() != QProcess::NotRunning)
            QTest::qWait(20);
        if (!ready.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> ports = ready.readAll().trimmed().split(' ');
        udpPort = static_cast<quint16>(ports.value(0).toUInt());
        tcpPort = static_cast<quint16>(ports.value(1).toUInt());
        return udpPort != 0 && tcpPort != 0;
    }

    QTemporaryDir dir;
    QProcess process;
    quint16 udpPort = 0;
    quint16 tcpPort = 0;
};

// Listens for the whole of waitMs, even after a reply, so that surplus replies are counted too and
// an empty list really means silence for that time.
QList<QByteArray> ask(quint16 port, const QByteArray &request, int waitMs)
{
    QUdpSocket socket;
    // Keeps a proxy configured on the machine from getting between the test and loopback.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    socket.writeDatagram(request, QHostAddress::LocalHost, port);
    QList<QByteArray> replies;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitMs) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(50))
            continue;
        // Sized from the waiting datagram, since readDatagram() drops whatever does not fit.
        QByteArray datagram(static_cast<int>(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(datagram.data(), datagram.size());
        replies << datagram;
    }
    return replies;
}

QByteArray tcpDeviceWorld(quint16 port)
{
    // Two different ports: "port" 2 is the kind of channel, TCP/IP, while "ipPort" is the number
    // to connect to.
    return QJsonDocument(QJsonObject{{"devices", QJsonArray{QJsonObject{
                                                      {"model", 63},
                                                      {"name", "ЗОРВ-Ф 05"},
                                                      {"serial", "0003456789"},
                                                      {"channel", QJsonObject{{"port", 2}, {"ipAddress", "127.0.0.1"}, {"ipPort", port}}},
                                                  }}}})
        .toJson();
}

} // namespace

class TestNetDevice : public QObject {
    Q_OBJECT

private slots:
    void init() { zorvsim_reset(); }
    // Runs after each data row as well, so a test that leaves a connection open fails itself and
    // not a later one.
    void cleanup() { QCOMPARE(zorvsim_open_connections(), 0); }

    void answersDiscovery();
    void ignoresOtherRequests_data();
    void ignoresOtherRequests();
    void tcpOpen_data();
    void tcpOpen();
};

void TestNetDevice::answersDiscovery()
{
    NetDevice device({"--reply-address", "127.0.0.5", "--text", "ЗОРВ-Ф 05 №3 ёлка", "--replies", "2"});
    QVERIFY(device.waitReady());
    const QList<QByteArray> replies = ask(device.udpPort, discoveryRequest(), 1000);
    QCOMPARE(replies.size(), 2);
    for (const QByteArray &reply : replies) {
        // Has to come before the reads of bytes 94 and 95 below. A reply is the 90 request bytes,
        // four address bytes, two port bytes and then the text.
        QVERIFY(reply.size() >= 96);
        QCOMPARE(reply.left(90), discoveryRequest());
        // The explicit length is needed because the address contains zero bytes, at which a plain
        // C string would end.
        QCOMPARE(reply.mid(90, 4), QByteArray("\x7f\x00\x00\x05", 4));
        // The low byte comes first: port 40001 arrives as 65 and 156, and 65 + 256 * 156 = 40001.
        // It is the port really in use, not the 0 given on the command line.
        QCOMPARE(quint8(reply[94]) + 256 * quint8(reply[95]), int(device.tcpPort));
        // "ЗОРВ-Ф 05 №3 ёлка" in code page 866.
        QCOMPARE(reply.mid(96), QByteArray("\x87\x8e\x90\x82-\x94 05 \xfc" "3 \xf1\xab\xaa\xa0"));
    }
}

void TestNetDevice::ignoresOtherRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QByteArray changed = discoveryRequest();
    // Flips one bit of the last byte, so a device comparing just the readable start of the request
    // would be caught.
    changed[89] = static_cast<char>(changed[89] ^ 1);
    QTest::addRow("one byte changed") << changed;
    QTest::addRow("one byte more") << discoveryRequest() + 'x';
    QTest::addRow("one byte less") << discoveryRequest().left(89);
    // 96 bytes, the shape of a reply without text: one device's answer must not set off another.
    QTest::addRow("the answer to a request") << discoveryRequest() + QByteArray(6, '\0');
}

void TestNetDevice::ignoresOtherRequests()
{
    QFETCH(QByteArray, request);
    NetDevice device({});
    QVERIFY(device.waitReady());
    QCOMPARE(ask(device.udpPort, request, 300).size(), 0);
    // Still there for a proper request, with an empty text and the bind address.
    const QList<QByteArray> replies = ask(device.udpPort, discoveryRequest(), 1000);
    QCOMPARE(replies.size(), 1);
    // 90 + 4 + 2 bytes with nothing after them, as no text was given.
    QCOMPARE(replies[0].size(), 96);
    QCOMPARE(replies[0].mid(90, 4), QByteArray("\x7f\x00\x00\x01", 4));
}

void TestNetDevice::tcpOpen_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("inWorld");
    QTest::addColumn<int>("code");
    QTest::addRow("device listening") << true << true << 0;
    // A refused connection and an address where the world has no device give the same error 2.
    QTest::addRow("connection refused") << false << true << 2;
    QTest::addRow("listening, but no device of the world") << true << false << 2;
}

void TestNetDevice::tcpOpen()
{
    QFETCH(bool, listening);
    QFETCH(bool, inWorld);
    QFETCH(int, code);
    NetDevice device({});
    QVERIFY(device.waitReady());
    quint16 port = device.tcpPort;
    if (!listening) {
        // Its destructor closes the port at the end of this block, but the number is kept, so a
        // connection to it is refused.
        QTcpServer closed; // a port that was free a moment ago and is closed again
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    // With inWorld false the world's device sits one port higher. The handle then reaches a
    // listening port that belongs to no device of the world.
    QVERIFY(loadWorld(inWorld ? tcpDeviceWorld(port) : tcpDeviceWorld(static_cast<quint16>(port + 1))));
    Handle h;
    QCOMPARE(setSettings(h, {{"Port", 2}, {"IPAddress", "127.0.0.1"}, {"IPPort", port}}), 0);
    QCOMPARE(libzorv_open(h), code == 0 ? 0 : -1);
    QCOMPARE(libzorv_error_code(h), code);
    QCOMPARE(zorvsim_open_connections(), code == 0 ? 1 : 0);
    if (code == 0) {
        libzorv_set_param_int(h, 65587, 0);
        QCOMPARE(libzorv_query_data(h), 0);
        QCOMPARE(libzorv_get_param_int(h, 65544), 63u);
        QCOMPARE(paramText(h, 65559), QString("0003456789"));
    }
    QCOMPARE(libzorv_close(h), 0);
}

QTEST_GUILESS_MAIN(TestNetDevice)
#include "tst_netdevice.moc"
