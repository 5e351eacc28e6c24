// Opening a device connection: port errors, channels, model compatibility, the device query.
#include "SimTest.h"

#include <QtTest>

using namespace simtest;

namespace {

// One device on each kind of channel, a port without access, and model 62 counted as automatic.
const char *const channelWorld = R"({
  "anyModels": [500, 99999, 62],
  "serialPorts": [{"name": "/dev/ttyS0"}, {"name": "/dev/ttyS4", "state": "noaccess"}],
  "devices": [
    {"model": 61, "name": "ЗОРВ-Ф 01", "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 9600}},
    {"model": 63, "name": "ЗОРВ-Ф 05", "channel": {"port": 1, "usbDevicePath": "/dev/bus/usb/001/004", "baudRate": 115200}},
    {"model": 61, "name": "ЗОРВ-Ф 01", "channel": {"port": 3, "macAddress": "00:11:22:AA:BB:CC"}}
  ]
})";

} // namespace

class TestOpen : public QObject {
    Q_OBJECT

private slots:
    // Back to the default world before each row. The check in cleanup() then makes every test
    // answer for the connections it opened.
    void init() { zorvsim_reset(); }
    void cleanup() { QCOMPARE(zorvsim_open_connections(), 0); }

    void open_data();
    void open();
    void queryIdentity();
    void queryVersions_data();
    void queryVersions();
    void queryFailures_data();
    void queryFailures();
    void connectionsAreCounted();
    void newWorldCutsOpenConnections();
};

void TestOpen::open_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<int>("code"); // 0: opens

    const QJsonObject ttyS0{{"Port", 0}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", 57600}};
    // Takes the object by value and returns the changed copy, so the base settings stay the same
    // for the next row.
    auto with = [](QJsonObject o, const QString &key, const QJsonValue &v) {
        o[key] = v;
        return o;
    };
    QTest::addRow("serial device at its speed") << "" << ttyS0 << 0;
    // A wrong speed gives the same error 2 as a port with no device on it. Errors 3 and 4 speak of
    // the port itself: missing, or present but not usable.
    QTest::addRow("serial device at another speed") << "" << with(ttyS0, "BaudRate", 115200) << 2;
    QTest::addRow("serial port without device") << "" << with(ttyS0, "ComFile", "/dev/ttyUSB0") << 2;
    QTest::addRow("busy serial port") << "" << with(ttyS0, "ComFile", "/dev/ttyS1") << 4;
    QTest::addRow("missing serial port") << "" << with(ttyS0, "ComFile", "/dev/ttyS9") << 3;
    QTest::addRow("no serial port given") << "" << with(ttyS0, "ComFile", "") << 3;
    QTest::addRow("same model") << "" << with(ttyS0, "Model", 61) << 0;
    QTest::addRow("other model") << "" << with(ttyS0, "Model", 62) << 2;
    // 99999 opens a device of model 61, while 62 in the row above does not: the default world
    // treats the former as matching any model.
    QTest::addRow("emulator model") << "" << with(ttyS0, "Model", 99999) << 0;
    QTest::addRow("usb auto at any speed") << "" << QJsonObject{{"Port", 1}, {"UsbDevicePath", "auto"}, {"BaudRate", 4800}} << 0;
    QTest::addRow("usb path without device") << "" << QJsonObject{{"Port", 1}, {"UsbDevicePath", "/dev/bus/usb/002/007"}} << 2;
    QTest::addRow("mac without device") << "" << QJsonObject{{"Port", 3}, {"MACAddress", "00:11:22:33:44:55"}} << 2;

    const QJsonObject usb{{"Port", 1}, {"UsbDevicePath", "/dev/bus/usb/001/004"}, {"BaudRate", 115200}};
    QTest::addRow("port without access") << channelWorld << with(ttyS0, "ComFile", "/dev/ttyS4") << 4;
    // The device of this world answers at 9600, so the speed has to differ from that of the base
    // settings.
    QTest::addRow("port listed without state is free") << channelWorld << with(ttyS0, "BaudRate", 9600) << 0;
    QTest::addRow("usb device at its speed") << channelWorld << usb << 0;
    QTest::addRow("usb device at another speed") << channelWorld << with(usb, "BaudRate", 57600) << 2;
    // Model 62 opens a device of model 63 because "anyModels" of this world lists it. In the
    // default world the same number is refused for a device of another model.
    QTest::addRow("world's automatic model") << channelWorld << with(with(usb, "Model", 62), "BaudRate", 115200) << 0;
    QTest::addRow("mac in other letter case") << channelWorld << QJsonObject{{"Port", 3}, {"MACAddress", "00:11:22:aa:bb:cc"}} << 0;
}

void TestOpen::open()
{
    QFETCH(QString, world);
    QFETCH(QJsonObject, given);
    QFETCH(int, code);
    if (!world.isEmpty())
        QVERIFY(loadWorld(world.toUtf8()));
    Handle h;
    QCOMPARE(setSettings(h, given), 0);
    QCOMPARE(libzorv_open(h), code == 0 ? 0 : -1);
    QCOMPARE(libzorv_error_code(h), code);
    // The error text must be empty exactly when the open succeeds.
    QCOMPARE(errorText(h).isEmpty(), code == 0);
    if (code == 2)
        QCOMPARE(errorText(h), QString("Нет связи с ККТ"));
    QCOMPARE(zorvsim_open_connections(), code == 0 ? 1 : 0);
    // Closing succeeds after a failed open too, so no row needs a case of its own.
    QCOMPARE(libzorv_close(h), 0);
}

void TestOpen::queryIdentity()
{
    Handle h;
    QCOMPARE(setSettings(h, {{"Port", 0}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", 57600}}), 0);
    QCOMPARE(libzorv_open(h), 0);
    // Kind 0 asks for the identity of the device; the getters below read what that one query left
    // on the handle.
    libzorv_set_param_int(h, 65587, 0);
    QCOMPARE(libzorv_query_data(h), 0);
    QCOMPARE(libzorv_get_param_int(h, 65544), 61u);
    QCOMPARE(libzorv_get_param_bool(h, 65591), 1);
    QCOMPARE(libzorv_get_param_bool(h, 65708), 0);
    QCOMPARE(paramText(h, 65603), QString("ЗОРВ-Ф 01"));
    QCOMPARE(paramText(h, 65559), QString("0001234567"));
    QCOMPARE(paramText(h, 65604), QString("3.0.12"));
    QCOMPARE(libzorv_close(h), 0);
}

void TestOpen::queryVersions_data()
{
    QTest::addColumn<unsigned>("configuration");
    QTest::addColumn<QString>("version");
    // Both rows use query kind 2 and read the same parameter 65604. Parameter 65609 decides which
    // version lands there: 1 the configuration's, 0 the firmware's.
    QTest::addRow("configuration version") << 1u << "1.2.3";
    QTest::addRow("firmware version") << 0u << "3.0.12";
}

void TestOpen::queryVersions()
{
    QFETCH(unsigned, configuration);
    QFETCH(QString, version);
    Handle h;
    QCOMPARE(setSettings(h, {{"Port", 0}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", 57600}}), 0);
    QCOMPARE(libzorv_open(h), 0);
    // Both inputs must be set before the query, which takes nothing but the handle.
    libzorv_set_param_int(h, 65609, configuration);
    libzorv_set_param_int(h, 65587, 2);
    QCOMPARE(libzorv_query_data(h), 0);
    QCOMPARE(paramText(h, 65604), version);
    QCOMPARE(libzorv_close(h), 0);
}

void TestOpen::queryFailures_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("queryFails");
    QTest::addColumn<unsigned>("kind");
    QTest::addColumn<int>("code");
    // Three separate causes: 6 when the handle was never opened, 2 when the open succeeds but the
    // device stays silent, 1 when the kind is not known.
    QTest::addRow("closed handle") << false << false << 0u << 6;
    QTest::addRow("device does not answer") << true << true << 0u << 2;
    QTest::addRow("unknown query kind") << true << false << 5u << 1;
}

void TestOpen::queryFailures()
{
    QFETCH(bool, open);
    QFETCH(bool, queryFails);
    QFETCH(unsigned, kind);
    QFETCH(int, code);
    // The world is built from two raw strings with the flag as a bare JSON true or false between
    // them, not as a quoted string.
    QVERIFY(loadWorld(QByteArray(R"({"devices": [{"model": 61, "name": "ЗОРВ-Ф 01", "queryFails": )")
                      + (queryFails ? "true" : "false") + R"(, "channel": {"port": 1, "usbDevicePath": "auto"}}]})"));
    Handle h;
    QCOMPARE(setSettings(h, {{"Port", 1}, {"UsbDevicePath", "auto"}}), 0);
    if (open)
        QCOMPARE(libzorv_open(h), 0);
    libzorv_set_param_int(h, 65587, kind);
    QCOMPARE(libzorv_query_data(h), -1);
    QCOMPARE(libzorv_error_code(h), code);
    // The device has a name in this world, so an empty text shows that the failed query filled in
    // nothing.
    QCOMPARE(paramText(h, 65603), QString()); // nothing filled
    QCOMPARE(libzorv_close(h), 0);
}

void TestOpen::connectionsAreCounted()
{
    // Live handles are compared with this count, so handles that exist outside this test do not
    // matter.
    const int liveBefore = zorvsim_live_handles();
    {
        Handle serial;
        Handle usb;
        QCOMPARE(zorvsim_live_handles(), liveBefore + 2);
        QCOMPARE(setSettings(serial, {{"Port", 0}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", 57600}}), 0);
        QCOMPARE(setSettings(usb, {{"Port", 1}, {"UsbDevicePath", "auto"}}), 0);
        QCOMPARE(libzorv_open(serial), 0);
        QCOMPARE(libzorv_open(usb), 0);
        QCOMPARE(libzorv_open(usb), 0); // opening again keeps one connection
        QCOMPARE(zorvsim_open_connections(), 2);
        QCOMPARE(libzorv_close(serial), 0);
        QCOMPARE(libzorv_close(serial), 0); // closing a closed handle succeeds
        QCOMPARE(zorvsim_open_connections(), 1);
        // Ids grow in the order of creation, and usb was created second.
        QVERIFY(zorvsim_handle_id(usb) > zorvsim_handle_id(serial));
    } // destroying the handle closes its connection
    QCOMPARE(zorvsim_open_connections(), 0);
    QCOMPARE(zorvsim_live_handles(), liveBefore);

    // Uses the plain functions, without the Handle wrapper, to see what they do to the pointer:
    // create fills it in, destroy sets it back to null, and a second destroy on the null handle
    // fails.
    libzorv_handle h = nullptr;
    QCOMPARE(libzorv_create(&h), 0);
    QVERIFY(h);
    QCOMPARE(libzorv_destroy(&h), 0);
    QVERIFY(!h);
    QCOMPARE(libzorv_destroy(&h), -1);
}

void TestOpen::newWorldCutsOpenConnections()
{
    Handle h;
    QCOMPARE(setSettings(h, {{"Port", 1}, {"UsbDevicePath", "auto"}}), 0);
    QCOMPARE(libzorv_open(h), 0);
    // Replaces the world underneath an open handle. The handle is not told: its next query fails
    // with 2, no connection, and not with 6, the error of a closed handle. Closing it still
    // succeeds.
    zorvsim_reset();
    QCOMPARE(libzorv_query_data(h), -1);
    QCOMPARE(libzorv_error_code(h), 2);
    QCOMPARE(libzorv_close(h), 0);
}

QTEST_GUILESS_MAIN(TestOpen)
#include "tst_open.moc"
