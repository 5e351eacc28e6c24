// A port is held by the handle whose connection is open on it: another handle's open of the same
// port is refused with code 4 and counted, as a real port refuses a second open.
#include "SimTest.h"

#include <QTcpServer>
#include <QtTest>

using namespace simtest;

namespace {

// Local and server serial ports of one name, two USB devices, a Bluetooth device. The TCP/IP
// devices listen on the ports of the test's own servers (filled in by tcpWorld).
const char *const portsWorld = R"({
  "serialPorts": [{"name": "COM3"}, {"name": "COM4"}],
  "devices": [
    {"model": 61, "channel": {"port": 0, "comFile": "COM3"}},
    {"model": 61, "channel": {"port": 0, "comFile": "COM4"}},
    {"model": 62, "channel": {"port": 1, "usbDevicePath": "auto"}},
    {"model": 62, "channel": {"port": 1, "usbDevicePath": "/dev/bus/usb/001/004"}},
    {"model": 61, "channel": {"port": 3, "macAddress": "00:11:22:AA:BB:CC"}},
    {"model": 63, "channel": {"port": 2, "ipAddress": "127.0.0.1", "ipPort": TCP1}},
    {"model": 63, "channel": {"port": 2, "ipAddress": "127.0.0.1", "ipPort": TCP2}}
  ],
  "servers": [{"address": "192.0.2.10", "serialPorts": [{"name": "COM3"}],
               "devices": [{"model": 61, "channel": {"port": 0, "comFile": "COM3"}}]}]
})";

QJsonObject serial(const QString &name, const QString &server = QString())
{
    return {{"Model", 61}, {"Port", 0}, {"ComFile", name}, {"RemoteServerAddr", server}};
}

QJsonObject usb(const QString &path)
{
    return {{"Model", 62}, {"Port", 1}, {"UsbDevicePath", path}};
}

QJsonObject tcp(int port)
{
    return {{"Model", 63}, {"Port", 2}, {"IPAddress", "127.0.0.1"}, {"IPPort", port}};
}

QJsonObject bluetooth()
{
    return {{"Model", 61}, {"Port", 3}, {"MACAddress", "00:11:22:aa:bb:cc"}};
}

} // namespace

class TestHeldPorts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tcp1.listen(QHostAddress::LocalHost));
        QVERIFY(m_tcp2.listen(QHostAddress::LocalHost));
    }
    void init()
    {
        zorvsim_reset();
        zorvsim_clear_held_port_refusals();
        QByteArray world(portsWorld);
        world.replace("TCP1", QByteArray::number(m_tcp1.serverPort()));
        world.replace("TCP2", QByteArray::number(m_tcp2.serverPort()));
        QVERIFY(loadWorld(world));
        acceptConnections(); // those of the test before
    }
    void cleanup()
    {
        zorvsim_clear_held_port_refusals();
        QCOMPARE(zorvsim_open_connections(), 0);
    }

    void secondOpen_data();
    void secondOpen();
    void portFreeAgain_data();
    void portFreeAgain();
    void failedOpenHoldsNothing();
    void reopeningOwnPort();
    void countSurvivesResetUntilCleared();

private:
    int acceptConnections();

    QTcpServer m_tcp1;
    QTcpServer m_tcp2;
};

void TestHeldPorts::secondOpen_data()
{
    QTest::addColumn<QJsonObject>("first");
    QTest::addColumn<QJsonObject>("second");
    QTest::addColumn<QString>("refusal"); // empty: the second open goes through

    const int tcp1 = m_tcp1.serverPort();
    const int tcp2 = m_tcp2.serverPort();
    QTest::addRow("same serial port") << serial("COM3") << serial("COM3") << "Порт COM3 занят";
    QTest::addRow("same USB path") << usb("auto") << usb("auto") << "Порт USB auto занят";
    QTest::addRow("same TCP/IP address and port")
        << tcp(tcp1) << tcp(tcp1) << QStringLiteral("Порт 127.0.0.1:%1 занят").arg(tcp1);
    QTest::addRow("same server's serial port")
        << serial("COM3", "192.0.2.10") << serial("COM3", "192.0.2.10") << "Порт COM3 занят";
    // Whatever else the second handle asks for, the port is what counts.
    QTest::addRow("same port, other model")
        << serial("COM3") << QJsonObject{{"Model", 500}, {"Port", 0}, {"ComFile", "COM3"}, {"BaudRate", 4800}}
        << "Порт COM3 занят";
    QTest::addRow("other serial port") << serial("COM3") << serial("COM4") << "";
    QTest::addRow("other USB path") << usb("auto") << usb("/dev/bus/usb/001/004") << "";
    QTest::addRow("other TCP/IP port") << tcp(tcp1) << tcp(tcp2) << "";
    QTest::addRow("serial and USB") << serial("COM3") << usb("auto") << "";
    QTest::addRow("local and server's port of one name") << serial("COM3") << serial("COM3", "192.0.2.10") << "";
    QTest::addRow("Bluetooth holds no port") << bluetooth() << bluetooth() << "";
}

void TestHeldPorts::secondOpen()
{
    QFETCH(QJsonObject, first);
    QFETCH(QJsonObject, second);
    QFETCH(QString, refusal);

    Handle a;
    Handle b;
    QCOMPARE(setSettings(a, first), 0);
    QCOMPARE(setSettings(b, second), 0);
    QCOMPARE(libzorv_open(a), 0);
    QCOMPARE(acceptConnections(), first.value("Port").toInt() == 2 ? 1 : 0);
    if (refusal.isEmpty()) {
        QCOMPARE(libzorv_open(b), 0);
        QCOMPARE(zorvsim_open_connections(), 2);
        QCOMPARE(zorvsim_held_port_refusals(), 0);
        return;
    }
    QCOMPARE(libzorv_open(b), -1);
    QCOMPARE(libzorv_error_code(b), 4);
    QCOMPARE(errorText(b), refusal);
    QCOMPARE(zorvsim_open_connections(), 1);
    QCOMPARE(zorvsim_held_port_refusals(), 1);
    const QString port = refusal.mid(5, refusal.size() - 11); // between "Порт " and " занят"
    QCOMPARE(QString::fromUtf8(zorvsim_held_port_report()),
             QStringLiteral("%1 %2 held by %3\n").arg(zorvsim_handle_id(b)).arg(port).arg(zorvsim_handle_id(a)));
    // A refused TCP/IP open connected nothing, and the holder's conversation goes on.
    QCOMPARE(acceptConnections(), 0);
    libzorv_set_param_int(a, 65587, 0);
    QCOMPARE(libzorv_query_data(a), 0);
}

// The connections that reached the test's servers since the last call; a connection made by the
// core is queued by the system before its connect returns.
int TestHeldPorts::acceptConnections()
{
    int accepted = 0;
    for (QTcpServer *server : {&m_tcp1, &m_tcp2}) {
        while (server->waitForNewConnection(0)) {
            delete server->nextPendingConnection();
            ++accepted;
        }
    }
    return accepted;
}

void TestHeldPorts::portFreeAgain_data()
{
    QTest::addColumn<QString>("release");
    QTest::addRow("closed") << "close";
    QTest::addRow("destroyed") << "destroy";
    QTest::addRow("opened on another port") << "reopen elsewhere";
    QTest::addRow("cut by a new world") << "new world";
}

// Once the holder lets go of the port, another handle opens it.
void TestHeldPorts::portFreeAgain()
{
    QFETCH(QString, release);
    libzorv_handle holder = nullptr;
    QCOMPARE(libzorv_create(&holder), 0);
    Handle other;
    QCOMPARE(setSettings(holder, serial("COM3")), 0);
    QCOMPARE(setSettings(other, serial("COM3")), 0);
    QCOMPARE(libzorv_open(holder), 0);
    QCOMPARE(libzorv_open(other), -1);
    zorvsim_clear_held_port_refusals();

    if (release == "close") {
        QCOMPARE(libzorv_close(holder), 0);
    } else if (release == "destroy") {
        QCOMPARE(libzorv_destroy(&holder), 0);
    } else if (release == "reopen elsewhere") {
        QCOMPARE(setSettings(holder, serial("COM4")), 0);
        QCOMPARE(libzorv_open(holder), 0);
    } else {
        QByteArray world(portsWorld);
        world.replace("TCP1", "1").replace("TCP2", "2");
        QVERIFY(loadWorld(world));
    }
    QCOMPARE(libzorv_open(other), 0);
    QCOMPARE(zorvsim_held_port_refusals(), 0);
    QCOMPARE(libzorv_close(other), 0);
    if (holder)
        QCOMPARE(libzorv_destroy(&holder), 0);
}

// An open that found no device, or a port refused by the world, leaves the port free.
void TestHeldPorts::failedOpenHoldsNothing()
{
    Handle a;
    Handle b;
    QCOMPARE(setSettings(a, QJsonObject{{"Model", 63}, {"Port", 0}, {"ComFile", "COM3"}}), 0);
    QCOMPARE(libzorv_open(a), -1);
    QCOMPARE(libzorv_error_code(a), 2);
    QCOMPARE(setSettings(b, serial("COM3")), 0);
    QCOMPARE(libzorv_open(b), 0);
    QCOMPARE(zorvsim_held_port_refusals(), 0);
    QCOMPARE(libzorv_close(b), 0);
}

// A handle opening its own port again starts a fresh connection and refuses nothing.
void TestHeldPorts::reopeningOwnPort()
{
    Handle a;
    QCOMPARE(setSettings(a, usb("auto")), 0);
    QCOMPARE(libzorv_open(a), 0);
    QCOMPARE(libzorv_open(a), 0);
    QCOMPARE(zorvsim_open_connections(), 1);
    QCOMPARE(zorvsim_held_port_refusals(), 0);
    QCOMPARE(libzorv_close(a), 0);
}

void TestHeldPorts::countSurvivesResetUntilCleared()
{
    {
        Handle a;
        Handle b;
        QCOMPARE(setSettings(a, serial("COM3")), 0);
        QCOMPARE(setSettings(b, serial("COM3")), 0);
        QCOMPARE(libzorv_open(a), 0);
        QCOMPARE(libzorv_open(b), -1);
        QCOMPARE(libzorv_open(b), -1);
    }
    zorvsim_reset();
    QCOMPARE(zorvsim_held_port_refusals(), 2);
    QCOMPARE(QString::fromUtf8(zorvsim_held_port_report()).count('\n'), 2);
    zorvsim_clear_held_port_refusals();
    QCOMPARE(zorvsim_held_port_refusals(), 0);
    QCOMPARE(QString::fromUtf8(zorvsim_held_port_report()), QString());
}

QTEST_GUILESS_MAIN(TestHeldPorts)
#include "tst_held_ports.moc"
