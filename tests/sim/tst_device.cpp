// The device's own settings (read, write, commit and their refusals) and the cash drawer.
#include "SimTest.h"

#include <QtTest>

using namespace simtest;

namespace {

const char *const deviceWorld = R"({
  "devices": [{
    "model": 61, "name": "ЗОРВ-Ф 01", "drawer": true,
    "channel": {"port": 1, "usbDevicePath": "auto"},
    "settings": {
      "1": {"type": "int", "value": 12},
      "2": {"type": "double", "value": 12.9},
      "3": {"type": "double", "value": -3.7},
      "4": {"type": "bool", "value": true},
      "5": {"type": "string", "value": "ООО «Ромашка»"},
      "6": {"type": "color", "value": 16744448},
      "7": {"type": "int", "value": -5},
      "8": {"type": "string", "value": "42"},
      "17": {"type": "int", "value": 1},
      "18": {"type": "int", "value": 1}
    },
    "refuseRead": [17], "refuseWrite": [18]
  }, {
    "model": 62, "name": "ЗОРВ-Ф 02", "drawer": false, "commitFails": true,
    "channel": {"port": 0, "comFile": "/dev/ttyS0"},
    "settings": {"1": {"type": "int", "value": 3}}
  }]
})";

class Connected {
public:
    explicit Connected(int device)
    {
        const QJsonObject usb{{"Port", 1}, {"UsbDevicePath", "auto"}};
        const QJsonObject serial{{"Port", 0}, {"ComFile", "/dev/ttyS0"}};
        opened = setSettings(h, device == 0 ? usb : serial) == 0 && libzorv_open(h) == 0;
    }
    ~Connected() { libzorv_close(h); }
    Handle h;
    bool opened = false;
};

int readSetting(libzorv_handle h, unsigned number)
{
    libzorv_set_param_int(h, 65650, number);
    return libzorv_read_device_setting(h);
}

int writeSetting(libzorv_handle h, unsigned number)
{
    libzorv_set_param_int(h, 65650, number);
    return libzorv_write_device_setting(h);
}

QJsonObject worldSetting(int device, const QString &number)
{
    return simtest::device(device).value("settings").toObject().value(number).toObject();
}

} // namespace

class TestDevice : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        zorvsim_reset();
        QVERIFY(loadWorld(deviceWorld));
    }
    void cleanup() { QCOMPARE(zorvsim_open_connections(), 0); }

    void readWithEveryGetter_data();
    void readWithEveryGetter();
    void refusedReads_data();
    void refusedReads();
    void commitKeepsTheSetterType();
    void readsGiveCommittedValues();
    void refusedWrites_data();
    void refusedWrites();
    void stagedValuesDropOnClose();
    void failingCommitKeepsTheDevice();
    void closedHandleRefuses_data();
    void closedHandleRefuses();
    void drawerOpeningsAreCounted();
    void missingDrawerFails();
};

void TestDevice::readWithEveryGetter_data()
{
    QTest::addColumn<unsigned>("number");
    QTest::addColumn<unsigned>("asInt");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<int>("asBool");
    QTest::addColumn<QString>("asText");
    QTest::addRow("int") << 1u << 12u << 12.0 << 1 << "12";
    QTest::addRow("double truncates") << 2u << 12u << 12.9 << 1 << "12.9";
    QTest::addRow("negative double truncates") << 3u << static_cast<unsigned>(-3) << -3.7 << 1 << "-3.7";
    QTest::addRow("bool") << 4u << 1u << 1.0 << 1 << "1";
    QTest::addRow("text") << 5u << 0u << 0.0 << 0 << "ООО «Ромашка»";
    QTest::addRow("colour") << 6u << 16744448u << 16744448.0 << 1 << "16744448";
    QTest::addRow("negative int") << 7u << static_cast<unsigned>(-5) << -5.0 << 1 << "-5";
    QTest::addRow("number as text") << 8u << 42u << 42.0 << 1 << "42";
}

void TestDevice::readWithEveryGetter()
{
    QFETCH(unsigned, number);
    QFETCH(unsigned, asInt);
    QFETCH(double, asDouble);
    QFETCH(int, asBool);
    QFETCH(QString, asText);
    Connected c(0);
    QVERIFY(c.opened);
    QCOMPARE(readSetting(c.h, number), 0);
    QCOMPARE(libzorv_get_param_int(c.h, 65651), asInt);
    QCOMPARE(libzorv_get_param_double(c.h, 65651), asDouble);
    QCOMPARE(libzorv_get_param_bool(c.h, 65651), asBool);
    QCOMPARE(paramText(c.h, 65651), asText);
}

void TestDevice::refusedReads_data()
{
    QTest::addColumn<unsigned>("number");
    QTest::addRow("listed in refuseRead") << 17u;
    QTest::addRow("not a setting of the device") << 99u;
}

void TestDevice::refusedReads()
{
    QFETCH(unsigned, number);
    Connected c(0);
    QVERIFY(c.opened);
    libzorv_set_param_str(c.h, 65651, L"before");
    QCOMPARE(readSetting(c.h, number), -1);
    QCOMPARE(libzorv_error_code(c.h), 7);
    QVERIFY(errorText(c.h).contains(QString::number(number)));
    QCOMPARE(paramText(c.h, 65651), QString("before"));
}

void TestDevice::commitKeepsTheSetterType()
{
    Connected c(0);
    QVERIFY(c.opened);
    libzorv_set_param_double(c.h, 65651, -5);
    QCOMPARE(writeSetting(c.h, 1), 0);
    libzorv_set_param_int(c.h, 65651, 7);
    QCOMPARE(writeSetting(c.h, 2), 0);
    libzorv_set_param_bool(c.h, 65651, 0);
    QCOMPARE(writeSetting(c.h, 4), 0);
    libzorv_set_param_str(c.h, 65651, L"ИП Иванов");
    QCOMPARE(writeSetting(c.h, 5), 0);
    libzorv_set_param_int(c.h, 65651, 0x00FF00);
    QCOMPARE(writeSetting(c.h, 6), 0);

    QCOMPARE(worldSetting(0, "1"), (QJsonObject{{"type", "int"}, {"value", 12}})); // staged only
    QCOMPARE(libzorv_commit_settings(c.h), 0);
    QCOMPARE(worldSetting(0, "1"), (QJsonObject{{"type", "double"}, {"value", -5.0}}));
    QCOMPARE(worldSetting(0, "2"), (QJsonObject{{"type", "int"}, {"value", 7}}));
    QCOMPARE(worldSetting(0, "4"), (QJsonObject{{"type", "bool"}, {"value", false}}));
    QCOMPARE(worldSetting(0, "5"), (QJsonObject{{"type", "string"}, {"value", "ИП Иванов"}}));
    QCOMPARE(worldSetting(0, "6"), (QJsonObject{{"type", "color"}, {"value", 0x00FF00}}));
    QCOMPARE(worldSetting(0, "3"), (QJsonObject{{"type", "double"}, {"value", -3.7}})); // never written
}

void TestDevice::readsGiveCommittedValues()
{
    Connected c(0);
    QVERIFY(c.opened);
    libzorv_set_param_int(c.h, 65651, 99);
    QCOMPARE(writeSetting(c.h, 1), 0);
    QCOMPARE(readSetting(c.h, 1), 0);
    QCOMPARE(libzorv_get_param_int(c.h, 65651), 12u); // not yet committed
    libzorv_set_param_int(c.h, 65651, 99);
    QCOMPARE(writeSetting(c.h, 1), 0);
    QCOMPARE(libzorv_commit_settings(c.h), 0);
    QCOMPARE(readSetting(c.h, 1), 0);
    QCOMPARE(libzorv_get_param_int(c.h, 65651), 99u);
}

void TestDevice::refusedWrites_data()
{
    QTest::addColumn<unsigned>("number");
    QTest::addColumn<bool>("valueSet");
    QTest::addColumn<int>("code");
    QTest::addRow("listed in refuseWrite") << 18u << true << 7;
    QTest::addRow("not a setting of the device") << 99u << true << 7;
    QTest::addRow("no value given") << 1u << false << 1;
}

void TestDevice::refusedWrites()
{
    QFETCH(unsigned, number);
    QFETCH(bool, valueSet);
    QFETCH(int, code);
    Connected c(0);
    QVERIFY(c.opened);
    if (valueSet)
        libzorv_set_param_int(c.h, 65651, 5);
    QCOMPARE(writeSetting(c.h, number), -1);
    QCOMPARE(libzorv_error_code(c.h), code);
    const QJsonObject before = world();
    QCOMPARE(libzorv_commit_settings(c.h), 0);
    QCOMPARE(world(), before);
}

void TestDevice::stagedValuesDropOnClose()
{
    const QJsonObject before = world();
    Connected c(0);
    QVERIFY(c.opened);
    libzorv_set_param_int(c.h, 65651, 77);
    QCOMPARE(writeSetting(c.h, 1), 0);
    QCOMPARE(libzorv_close(c.h), 0);
    QCOMPARE(libzorv_open(c.h), 0);
    QCOMPARE(libzorv_commit_settings(c.h), 0);
    QCOMPARE(world(), before);
}

void TestDevice::failingCommitKeepsTheDevice()
{
    Connected c(1);
    QVERIFY(c.opened);
    libzorv_set_param_int(c.h, 65651, 4);
    QCOMPARE(writeSetting(c.h, 1), 0);
    QCOMPARE(libzorv_commit_settings(c.h), -1);
    QCOMPARE(libzorv_error_code(c.h), 9);
    QVERIFY(!errorText(c.h).isEmpty());
    QCOMPARE(worldSetting(1, "1").value("value").toInt(), 3);
}

void TestDevice::closedHandleRefuses_data()
{
    QTest::addColumn<QString>("function");
    QTest::addRow("read") << "read";
    QTest::addRow("write") << "write";
    QTest::addRow("commit") << "commit";
    QTest::addRow("drawer") << "drawer";
}

void TestDevice::closedHandleRefuses()
{
    QFETCH(QString, function);
    Handle h;
    libzorv_set_param_int(h, 65650, 1);
    libzorv_set_param_int(h, 65651, 1);
    const int result = function == "read"     ? libzorv_read_device_setting(h)
                       : function == "write"  ? libzorv_write_device_setting(h)
                       : function == "commit" ? libzorv_commit_settings(h)
                                              : libzorv_open_drawer(h);
    QCOMPARE(result, -1);
    QCOMPARE(libzorv_error_code(h), 6);
}

void TestDevice::drawerOpeningsAreCounted()
{
    QVERIFY(!device(0).contains("drawerOpenings"));
    Connected c(0);
    QVERIFY(c.opened);
    QCOMPARE(libzorv_open_drawer(c.h), 0);
    QCOMPARE(libzorv_open_drawer(c.h), 0);
    QCOMPARE(device(0).value("drawerOpenings").toInt(), 2);
}

void TestDevice::missingDrawerFails()
{
    Connected c(1);
    QVERIFY(c.opened);
    QCOMPARE(libzorv_open_drawer(c.h), -1);
    QCOMPARE(libzorv_error_code(c.h), 10);
    QCOMPARE(device(1).value("drawerOpenings").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
