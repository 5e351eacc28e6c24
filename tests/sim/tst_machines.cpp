// The machine serving a handle: its operating system, its lists and mapping, remote servers,
// and serial ports taken from a directory.
#include "SimTest.h"

#include <QtTest>

using namespace simtest;

namespace {

// Text that is not a JSON array ends as an empty list here, because fromJson() then gives a null
// document. A failed mapping therefore shows up as a mismatch of keys in the caller, not as a
// crash.
QJsonArray listOf(libzorv_handle h, const QString &name)
{
    return QJsonDocument::fromJson(mapping(h, name).toUtf8()).array();
}

// Order and duplicates are kept, so comparing the result also checks the order in which the
// choices are offered. A key that is not a JSON string comes out as an empty string.
QStringList keysOf(const QJsonArray &list)
{
    QStringList keys;
    for (const QJsonValue &item : list)
        keys << item.toObject().value("key").toString();
    return keys;
}

} // namespace

// Qt Test calls init() before each test function and again before each data row. A world loaded by
// one case is therefore gone in the next, and a case that loads none runs on the default world.
class TestMachines : public QObject {
    Q_OBJECT

private slots:
    void init() { zorvsim_reset(); }

    void os_data();
    void os();
    void defaultListsAreChoiceLists_data();
    void defaultListsAreChoiceLists();
    void unknownListFails();
    void defaultMappingUsesEveryOption();
    void defaultDevicesHoldEveryParameter();
    void rawMappingText();
    void serverListsFallBackToLocal();
    void unknownServerFails_data();
    void unknownServerFails();
    void serialPortsFromDirectory();
    void exampleWorld();
};

void TestMachines::os_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("os");
    // An empty world means that os() loads nothing and the default world answers; an empty server
    // means the local machine.
    QTest::addRow("local") << "" << "" << "linux";
    QTest::addRow("default server") << "" << "192.0.2.10" << "Windows";
    QTest::addRow("local of the world") << R"({"os": "Windows"})" << "" << "Windows";
    // The server entry carries no "os" of its own, so the answer has to come from the top level of
    // the world.
    QTest::addRow("server falls back to local") << R"({"os": "linux", "servers": [{"address": "srv"}]})" << "srv" << "linux";
}

void TestMachines::os()
{
    QFETCH(QString, world);
    QFETCH(QString, server);
    QFETCH(QString, os);
    if (!world.isEmpty())
        QVERIFY(loadWorld(world.toUtf8()));
    Handle h;
    // The address must be on the handle before the call below, which takes no server argument and
    // leaves its answer in parameter 65835.
    QCOMPARE(setSettings(h, {{"RemoteServerAddr", server}}), 0);
    QCOMPARE(libzorv_get_remote_server_info(h), 0);
    QCOMPARE(paramText(h, 65835), os);
}

void TestMachines::defaultListsAreChoiceLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("keys");
    QTest::addRow("Model") << "Model" << QStringList{"500", "61", "62", "63", "99999"};
    QTest::addRow("AutoModels") << "AutoModels" << QStringList{"61", "62", "63"};
    QTest::addRow("Port") << "Port" << QStringList{"0", "1", "2", "3"};
    QTest::addRow("ComFile") << "ComFile" << QStringList{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};
    QTest::addRow("ExistedComFiles") << "ExistedComFiles" << QStringList{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};
    QTest::addRow("UsbDevicePath") << "UsbDevicePath" << QStringList{"auto", "/dev/bus/usb/001/004", "/dev/bus/usb/002/007"};
    QTest::addRow("BaudRate") << "BaudRate" << QStringList{"4800", "9600", "19200", "38400", "57600", "115200"};
    QTest::addRow("OfdChannel") << "OfdChannel" << QStringList{"0", "1", "2", "3"};
    QTest::addRow("SilentReboot") << "SilentReboot" << QStringList{"0", "1", "2"};
    QTest::addRow("MergeReceiptItems") << "MergeReceiptItems" << QStringList{"0", "1", "2"};
    QTest::addRow("TimeZone") << "TimeZone" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
}

// Nothing is loaded after init(), so these are the lists of the default world. The expected keys
// are compared in order.
void TestMachines::defaultListsAreChoiceLists()
{
    QFETCH(QString, name);
    QFETCH(QStringList, keys);
    Handle h;
    const QJsonArray list = listOf(h, name);
    // Checked before the keys, so that a failed call is reported by its error code and not just as
    // an empty list.
    QCOMPARE(libzorv_error_code(h), 0);
    QCOMPARE(keysOf(list), keys);
    for (const QJsonValue &item : list) {
        // Keys are strings even where they look like numbers: "500" passes, while a bare 500 would
        // not. A missing description reads as an empty string and fails the next check.
        QVERIFY(item.toObject().value("key").isString());
        QVERIFY(!item.toObject().value("description").toString().isEmpty());
    }
}

void TestMachines::unknownListFails()
{
    Handle h;
    // Parameter 65652 takes the name of the list and 65653 receives the text. The result is preset
    // so that the last check can tell "left alone" from "cleared": a failing call must not touch
    // it.
    libzorv_set_param_str(h, 65653, L"before");
    libzorv_set_param_str(h, 65652, L"Models");
    QCOMPARE(libzorv_util_mapping(h), -1);
    QCOMPARE(libzorv_error_code(h), 1);
    QCOMPARE(paramText(h, 65653), QString("before"));
}

// Walks the whole mapping and notes a tag for each feature met, such as "type int" or "limits",
// then checks that the expected tags are among them. The default world thus has to keep at least
// one example of each listed option; taking the last one out fails the test with the name of that
// option.
void TestMachines::defaultMappingUsesEveryOption()
{
    Handle h;
    const QJsonArray sections = QJsonDocument::fromJson(mapping(h, "GuiParametersMapping").toUtf8()).array();
    QVERIFY(sections.size() >= 4);
    QSet<QString> seen;
    for (const QJsonValue &section : sections) {
        QVERIFY(!section.toObject().value("section").toString().isEmpty());
        for (const QJsonValue &p : section.toObject().value("parameters").toArray()) {
            const QJsonObject parameter = p.toObject();
            // A missing or non-numeric "number" reads as 0, so this check catches both.
            QVERIFY(parameter.value("number").toInt() > 0);
            QVERIFY(!parameter.value("name").toString().isEmpty());
            seen << "type " + parameter.value("type").toString();
            for (const QString &key : parameter.keys()) {
                // The exact text "IPv4" counts as the address check; other validator texts are
                // counted as a regular expression. Both kinds are expected below.
                if (key == "validator")
                    seen << "validator " + QString(parameter.value(key).toString() == "IPv4" ? "IPv4" : "regex");
                else if (key == "min" || key == "max")
                    seen << "limits";
                else if (key.startsWith("can_") && parameter.value(key).toInt() == 1)
                    seen << key;
                else if (key != "values" && key != "number" && key != "name" && key != "type")
                    seen << key;
            }
            // Absence needs a tag of its own, as the loop above sees just the keys that are
            // present. A missing "min" alone decides it.
            if (parameter.value("type") == "int" && !parameter.contains("min"))
                seen << "int without limits";
        }
    }
    const QStringList expected = {"type int", "type string", "type list", "type bool", "type color",
                                  "limits", "int without limits", "mask", "validator IPv4", "validator regex",
                                  "max_length", "is_cliche", "can_double_width", "can_picture", "can_line_feed",
                                  "can_alignment", "can_font", "is_local", "on_change_warning"};
    // The check goes one way: tags outside the list do no harm, so a new option in the mapping
    // passes unnoticed until it is added to the list.
    for (const QString &option : expected)
        QVERIFY2(seen.contains(option), qPrintable(option));
}

// Ties two parts of the default world together: a parameter added to the mapping also needs a
// value in the settings of each device, those on remote servers included.
void TestMachines::defaultDevicesHoldEveryParameter()
{
    Handle h;
    const QJsonArray sections = QJsonDocument::fromJson(mapping(h, "GuiParametersMapping").toUtf8()).array();
    const QJsonObject w = world();
    // The local devices come first, then those of each server are added, so one loop can check
    // them all.
    QJsonArray devices = w.value("devices").toArray();
    for (const QJsonValue &server : w.value("servers").toArray())
        for (const QJsonValue &d : server.toObject().value("devices").toArray())
            devices.append(d);
    // Guards the loop below, which would pass without checking anything if the devices were not
    // found. The number has to follow when the default world gains or loses a device.
    QCOMPARE(devices.size(), 4);
    for (const QJsonValue &d : devices) {
        const QJsonObject settings = d.toObject().value("settings").toObject();
        for (const QJsonValue &section : sections)
            for (const QJsonValue &p : section.toObject().value("parameters").toArray())
                QVERIFY2(settings.contains(QString::number(p.toObject().value("number").toInt())),
                         qPrintable(p.toObject().value("name").toString()));
    }
}

void TestMachines::rawMappingText()
{
    // The text stops in the middle of an object. Parsing it and writing it out again could not
    // give it back, so equality below shows that "mappingText" is handed over as it stands.
    const QString cutOff = "[{\"section\": \"Общие\", \"parameters\": [{\"number\": 1, ";
    QVERIFY(loadWorld(QJsonDocument(QJsonObject{{"mappingText", cutOff}}).toJson()));
    Handle h;
    QCOMPARE(mapping(h, "GuiParametersMapping"), cutOff);
}

void TestMachines::serverListsFallBackToLocal()
{
    Handle h;
    QCOMPARE(setSettings(h, {{"RemoteServerAddr", "192.0.2.10"}}), 0);
    // This list is the server's own, with other names than the local one. The next one is equal to
    // the local list of models, which is the fallback.
    QCOMPARE(keysOf(listOf(h, "ComFile")), (QStringList{"COM1", "COM3"}));
    QCOMPARE(keysOf(listOf(h, "Model")), (QStringList{"500", "61", "62", "63", "99999"}));
    // The server's own device, on its own serial port.
    QCOMPARE(setSettings(h, {{"Port", 0}, {"ComFile", "COM3"}, {"BaudRate", 115200}}), 0);
    QCOMPARE(libzorv_open(h), 0);
    // Parameter 65587 selects the kind of query and must be set before the call; kind 0 fills in
    // the serial number read from 65559.
    libzorv_set_param_int(h, 65587, 0);
    QCOMPARE(libzorv_query_data(h), 0);
    QCOMPARE(paramText(h, 65559), QString("0009876543"));
    QCOMPARE(libzorv_close(h), 0);
    // The server address set at the top still applies, as setSettings() is given just the keys to
    // change. This port and speed open a device on the local machine, so error 3 shows that the
    // server's ports are searched instead.
    QCOMPARE(setSettings(h, {{"ComFile", "/dev/ttyS0"}, {"BaudRate", 57600}}), 0);
    QCOMPARE(libzorv_open(h), -1);
    QCOMPARE(libzorv_error_code(h), 3);
}

void TestMachines::unknownServerFails_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("timeout");
    // A handle asking for 60000 ms waits about 50 ms, since the test loads a world with
    // "remoteTimeoutCapMs" of 50. The last row asks for 0, which is below the cap and stays as it
    // is.
    QTest::addRow("server info, time-out capped") << "info" << 60000;
    QTest::addRow("lists, time-out capped") << "mapping" << 60000;
    QTest::addRow("open, time-out capped") << "open" << 60000;
    QTest::addRow("server info, time-out below the cap") << "info" << 0;
}

void TestMachines::unknownServerFails()
{
    QFETCH(QString, function);
    QFETCH(int, timeout);
    QVERIFY(loadWorld(R"({"remoteTimeoutCapMs": 50})"));
    Handle h;
    QCOMPARE(setSettings(h, {{"RemoteServerAddr", "10.9.9.9"}, {"RemoteServerConnectionTimeout", timeout}}), 0);
    // Names a list that exists locally, so that the "mapping" row fails because of the server and
    // not because of an unknown name.
    libzorv_set_param_str(h, 65652, L"Model");
    QElapsedTimer waited;
    waited.start();
    // The function column picks the call; a value other than "info" and "mapping" opens the
    // connection.
    const int result = function == "info"      ? libzorv_get_remote_server_info(h)
                       : function == "mapping" ? libzorv_util_mapping(h)
                                               : libzorv_open(h);
    QCOMPARE(result, -1);
    // The lower bound is the smaller of the two times: min(60000, 50) = 50 ms for the capped rows
    // and min(0, 50) = 0 for the last, where it demands nothing.
    QVERIFY(waited.elapsed() >= std::min(timeout, 50));
    QVERIFY(waited.elapsed() < 30000); // the cap, not the handle's minute
    QCOMPARE(libzorv_error_code(h), 8);
    QCOMPARE(errorText(h), QString("Сервер 10.9.9.9 недоступен"));
    QCOMPARE(zorvsim_open_connections(), 0);
}

void TestMachines::serialPortsFromDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString acm0 = dir.filePath("ttyACM0");
    const QString acm1 = dir.filePath("ttyACM1");
    // Opening for writing creates the empty file. The temporary QFile closes it at the end of the
    // statement, while the file itself stays until the directory is removed.
    QVERIFY(QFile(acm0).open(QIODevice::WriteOnly));
    QVERIFY(QFile(acm1).open(QIODevice::WriteOnly));
    // The directory supplies the names of the ports, "serialPorts" adds a state to one of them,
    // and the device sits on the other.
    const QJsonObject given{
        {"serialDeviceDir", dir.path()},
        {"serialPorts", QJsonArray{QJsonObject{{"name", acm1}, {"state", "busy"}}}},
        {"devices", QJsonArray{QJsonObject{{"model", 61}, {"channel", QJsonObject{{"port", 0}, {"comFile", acm0}}}}}},
    };
    QVERIFY(loadWorld(QJsonDocument(given).toJson()));
    Handle h;
    // The second port is both a file and an entry of "serialPorts", yet it is listed once.
    QCOMPARE(keysOf(listOf(h, "ComFile")), (QStringList{acm0, acm1}));
    QCOMPARE(listOf(h, "ExistedComFiles").at(0).toObject().value("description").toString(), QString("ttyACM0"));

    // Each path goes with its expected error, 0 meaning that it opens: the device's port, the busy
    // one, a port of the default list that this directory lacks, and a file that does not exist
    // yet.
    const QList<QPair<QString, int>> opens = {{acm0, 0}, {acm1, 4}, {"/dev/ttyS0", 3}, {dir.filePath("ttyACM2"), 3}};
    for (const auto &open : opens) {
        QCOMPARE(setSettings(h, {{"Port", 0}, {"ComFile", open.first}}), 0);
        QCOMPARE(libzorv_open(h), open.second == 0 ? 0 : -1);
        QCOMPARE(libzorv_error_code(h), open.second);
        // Unchecked, because three of the four rounds never opened. It ends the one open
        // connection before the next settings are applied.
        libzorv_close(h);
    }
    // A device plugged in shows at the next call.
    QVERIFY(QFile(dir.filePath("ttyACM2")).open(QIODevice::WriteOnly));
    QCOMPARE(keysOf(listOf(h, "ComFile")).size(), 3);
    // The handle still names ttyACM2 from the last round of the loop, so the same open that gave 3
    // now gives 2.
    QCOMPARE(libzorv_open(h), -1);
    QCOMPARE(libzorv_error_code(h), 2); // the port exists now, but holds no device
}

void TestMachines::exampleWorld()
{
    QCOMPARE(zorvsim_load_world_file(ZORV10_SIM_EXAMPLE_WORLD), 0);
    Handle h;
    // The file brings a shorter list of its own, three speeds where the default world has six; the
    // next check reads a list that it does not bring.
    QCOMPARE(keysOf(listOf(h, "BaudRate")), (QStringList{"9600", "57600", "115200"}));
    QCOMPARE(keysOf(listOf(h, "TimeZone")).size(), 11); // from the default world
    QCOMPARE(setSettings(h, {{"Port", 0}, {"ComFile", "/dev/ttyS2"}, {"BaudRate", 57600}}), 0);
    QCOMPARE(libzorv_open(h), -1);
    QCOMPARE(libzorv_error_code(h), 4);
    // Port 0 and speed 57600 stay from the previous settings; the name of the port is all that
    // changes between the refused and the successful open.
    QCOMPARE(setSettings(h, {{"ComFile", "/dev/ttyS0"}}), 0);
    QCOMPARE(libzorv_open(h), 0);
    // The number of the wanted setting goes into 65650 before the call, and its value comes back
    // in 65651.
    libzorv_set_param_int(h, 65650, 20);
    QCOMPARE(libzorv_read_device_setting(h), 0);
    QCOMPARE(paramText(h, 65651), QString("⇌ООО «Ромашка»"));
    QCOMPARE(libzorv_close(h), 0);
    // The server is set after the local connection was closed, and the same handle then opens a
    // device of that server.
    QCOMPARE(setSettings(h, {{"RemoteServerAddr", "192.0.2.10"}, {"ComFile", "COM3"}, {"BaudRate", 115200}}), 0);
    QCOMPARE(libzorv_open(h), 0);
    QCOMPARE(libzorv_close(h), 0);
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMachines)
#include "tst_machines.moc"
