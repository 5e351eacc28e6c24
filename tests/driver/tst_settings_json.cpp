// The settings record: defaults, reading a handle's JSON, writing it back.
#include "driver/DriverException.h"
#include "driver/Settings.h"
#include "driver/SettingsKeys.h"
#include "support/SimWorld.h"

#include <json/json.h>

#include <QtTest>

namespace {

// Checks the Settings record against JSON text, first on its own and then through the simulated
// driver core that SimWorld sets up. A default Settings carries the defaults, while one built from
// JSON reads missing keys as 0, false or empty, and many tests rely on telling these two apart.
// Reads go through libzorv_get_settings and writes through libzorv_set_settings, and the recorded
// calls show buffer sizes and the exact text sent. Simulated failures and quirks are set after the
// world is built and before the call they are meant for.
Json::Value parse(const char *text)
{
    Json::Value root;
    // The outcome is ignored, so malformed text does not fail here but shows up later as missing
    // values. The false leaves comments out of the parsed value.
    Json::Reader().parse(text, root, false);
    return root;
}

} // namespace

class TestSettingsJson : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void missingKeysReadEmptyNotDefault();
    void valuesOfAnotherKindReadAsMissing_data();
    void valuesOfAnotherKindReadAsMissing();
    void readsTheHandlesSettings();
    void readsALongTextWhole();
    void growsTheBufferOnlyWhenNeeded_data();
    void growsTheBufferOnlyWhenNeeded();
    void failedReadGivesDefaults();
    void writtenTextHoldsEveryKeyWithCrLf();
    void writeRoundTripsThroughTheDriverCore();
    void refusedWriteThrows();
    void readingKeepsTheTextAsReturned();
    void changesAreLaidOverWhatWasRead_data();
    void changesAreLaidOverWhatWasRead();
    void textIsWrittenAsItStands();
};

void TestSettingsJson::defaults()
{
    const Settings s;
    QCOMPARE(s.model(), 500);
    QCOMPARE(s.port(), 1);
    QCOMPARE(s.baudRate(), 115200);
    QCOMPARE(s.bits(), 8);
    QCOMPARE(s.stopBits(), 0);
    QCOMPARE(s.parity(), 0);
    QCOMPARE(s.ipPort(), 5555);
    QCOMPARE(s.remoteServerConnectionTimeout(), 10000);
    QCOMPARE(s.timeZone(), 2);
    QCOMPARE(s.autoReconnect(), true);
    QCOMPARE(s.autoTimeSyncTime(), 15);
    QCOMPARE(s.ofdChannel() + s.silentReboot() + s.mergeReceiptItems(), 0);
    QVERIFY(!s.useDocumentsJournal() && !s.invertCashDrawerStatus() && !s.validateMarksWithFnmOnly()
            && !s.autoMeasurementUnit() && !s.autoTimeSync() && !s.useCommodityNameForAdvance());
    QVERIFY(s.remoteServerAddr().isEmpty() && s.comFile().isEmpty() && s.usbDevicePath().isEmpty()
            && s.ipAddress().isEmpty() && s.macAddress().isEmpty() && s.scriptsPath().isEmpty()
            && s.documentsJournalPath().isEmpty() && s.userPassword().isEmpty() && s.accessPassword().isEmpty());
}

void TestSettingsJson::missingKeysReadEmptyNotDefault()
{
    // Only two keys are given. Model then reads as 0 and not 500, BaudRate as 0 and not 115200,
    // and AutoReconnect as false and not true.
    const Settings s(parse(R"({"Port": 2, "IPAddress": "127.0.0.1"})"));
    QCOMPARE(s.model(), 0);
    QCOMPARE(s.baudRate(), 0);
    QCOMPARE(s.autoReconnect(), false);
    QCOMPARE(s.port(), 2);
    QCOMPARE(s.ipAddress(), QStringLiteral("127.0.0.1"));
}

void TestSettingsJson::valuesOfAnotherKindReadAsMissing_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("text for a number") << R"({"Model": "61", "ComFile": "/dev/ttyS0"})";
    QTest::newRow("number for a text") << R"({"Model": 61, "ComFile": 5})";
    QTest::newRow("number for a flag") << R"({"Model": 61, "AutoReconnect": 1})";
    QTest::newRow("top level not an object") << R"([1, 2])";
}

void TestSettingsJson::valuesOfAnotherKindReadAsMissing()
{
    QFETCH(QString, json);
    const Settings s(parse(json.toUtf8().constData()));
    // The raw JSON decides what each row expects: a Model of "61" is no int and gives 0, while a
    // plain 61 gives 61. isObject comes first because JsonCpp refuses a lookup by key on an array.
    const Json::Value root = parse(json.toUtf8().constData());
    QCOMPARE(s.model(), root.isObject() && root["Model"].isInt() ? 61 : 0);
    QCOMPARE(s.comFile(), root.isObject() && root["ComFile"].isString() ? QStringLiteral("/dev/ttyS0") : QString());
    // Holds for each row: one has the number 1, which must not count as true, and the others have
    // no such key.
    QCOMPARE(s.autoReconnect(), false);
}

void TestSettingsJson::readsTheHandlesSettings()
{
    SimWorld world;
    const Settings s = readSettings(world.handle());
    QCOMPARE(QString::number(s.model()), world.setting(Key::Model));
    QCOMPARE(QString::number(s.baudRate()), world.setting(Key::BaudRate));
}

void TestSettingsJson::readsALongTextWhole()
{
    SimWorld world;
    Settings s;
    // The path alone is 5 + 700 = 705 characters, so the settings text cannot fit the first buffer
    // of 512.
    s.setScriptsPath(QStringLiteral("/opt/") + QString(700, QLatin1Char('s')));
    writeSettings(world.handle(), s);
    // Drops the calls made so far, so that the trace below holds only those of the read.
    SimWorld::clearTrace();

    QCOMPARE(readSettings(world.handle()).scriptsPath(), s.scriptsPath());
    const QStringList calls = world.calls(QStringLiteral("libzorv_get_settings"));
    // The first call learns the needed length with 512, the second fetches the whole text with a
    // larger buffer.
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls[0].contains(QStringLiteral("(512)")));
    QVERIFY(!calls[1].contains(QStringLiteral("(512)")));
}

void TestSettingsJson::growsTheBufferOnlyWhenNeeded_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<QStringList>("buffers");
    // The boundary case: a reported length equal to the buffer still fits, so there is no second
    // call.
    QTest::newRow("512 fits") << 512 << QStringList{QStringLiteral("(512)")};
    // The second buffer has exactly the reported size, not a rounded or doubled one.
    QTest::newRow("600 grows to 600") << 600 << QStringList{QStringLiteral("(512)"), QStringLiteral("(600)")};
}

void TestSettingsJson::growsTheBufferOnlyWhenNeeded()
{
    QFETCH(int, reported);
    QFETCH(QStringList, buffers);
    SimWorld world;
    // Only the length the core reports is set here, which tests the buffer logic without needing a
    // text of that size.
    zorvsim_set_text_quirk("libzorv_get_settings", ZORVSIM_TEXT_REPORT, reported);
    readSettings(world.handle());
    const QStringList calls = world.calls(QStringLiteral("libzorv_get_settings"));
    QCOMPARE(calls.size(), buffers.size());
    for (int i = 0; i < buffers.size(); ++i)
        QVERIFY2(calls[i].contains(buffers[i]), qPrintable(calls[i]));
}

void TestSettingsJson::failedReadGivesDefaults()
{
    SimWorld world;
    Settings s;
    // Stored in the handle first, so that the 500 read back can come only from the defaults and
    // not from the handle.
    s.setModel(61);
    writeSettings(world.handle(), s);
    zorvsim_fail("libzorv_get_settings", 4, "сбой", 1, -1);
    QCOMPARE(readSettings(world.handle()).model(), 500);
}

void TestSettingsJson::writtenTextHoldsEveryKeyWithCrLf()
{
    Settings s;
    s.setDocumentsJournalPath(QStringLiteral("/var/lib/журнал.db"));
    const QString text = settingsText(s);
    // Equal counts mean that no line feed stands without its carriage return; one bare line feed
    // would make the right side greater by one.
    QCOMPARE(text.count(QStringLiteral("\r\n")), text.count(QLatin1Char('\n')));
    Json::Value root = parse(text.toUtf8().constData());
    // The number of keys in the record. Adding or removing a key changes this figure and the lower
    // bound in changesAreLaidOverWhatWasRead.
    QCOMPARE(static_cast<int>(root.size()), 29);
    QCOMPARE(QString::fromStdString(root["DocumentsJournalPath"].asString()), s.documentsJournalPath());
    // Styled output sorts the members by key.
    QVERIFY(text.indexOf(QStringLiteral("\"AccessPassword\"")) < text.indexOf(QStringLiteral("\"UserPassword\"")));
}

void TestSettingsJson::writeRoundTripsThroughTheDriverCore()
{
    SimWorld world;
    Settings s;
    // The values differ from the defaults (61 against 500, port 0 against 1, 57600 against
    // 115200), because a failed read would quietly return defaults and must not pass for a round
    // trip.
    s.setModel(61);
    s.setPort(0);
    s.setComFile(QStringLiteral("/dev/ttyS1"));
    s.setBaudRate(57600);
    s.setAutoTimeSyncTime(135);
    s.setUserPassword(QStringLiteral("30"));
    writeSettings(world.handle(), s);

    const Settings back = readSettings(world.handle());
    QCOMPARE(back.model(), 61);
    QCOMPARE(back.port(), 0);
    QCOMPARE(back.comFile(), QStringLiteral("/dev/ttyS1"));
    QCOMPARE(back.baudRate(), 57600);
    QCOMPARE(back.autoTimeSyncTime(), 135);
    QCOMPARE(back.userPassword(), QStringLiteral("30"));
}

void TestSettingsJson::refusedWriteThrows()
{
    SimWorld world;
    zorvsim_fail("libzorv_set_settings", 6, "Недопустимое значение", 1, 1);
    try {
        // A write reports failure by throwing, whereas readSettings falls back to defaults. The
        // exception's what() joins code and description as UTF-8.
        writeSettings(world.handle(), Settings());
        QFAIL("a refused write must throw");
    } catch (const DriverException &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("[6] Недопустимое значение"));
    }
}

void TestSettingsJson::readingKeepsTheTextAsReturned()
{
    SimWorld world;
    // The line break and the unknown key would show if the text were rebuilt from the record
    // instead of being kept as returned.
    const char *text = "{\"Model\": 61,\n \"Newer\": [1, 2]}";
    zorvsim_set_settings_text(world.handle(), text);
    const SettingsReading reading = readSettingsText(world.handle());
    QVERIFY(reading.ok());
    QCOMPARE(reading.text, QString::fromUtf8(text));
    QCOMPARE(reading.object["Model"].asInt(), 61);
    // A key the record does not know stays in the object, which lets a later write carry it along.
    QVERIFY(reading.object.isMember("Newer"));
}

void TestSettingsJson::changesAreLaidOverWhatWasRead_data()
{
    QTest::addColumn<QString>("base");     // as read
    QTest::addColumn<QString>("changes");  // fields the form changed, as JSON of the record's keys
    QTest::addColumn<QString>("expected"); // members of the result that the row is about

    QTest::newRow("nothing changed keeps every value and key as read")
        << R"({"BaudRate": 230400, "Bits": 7, "Newer": {"x": 1}, "MACAddress": ""})" << "{}"
        << R"({"BaudRate": 230400, "Bits": 7, "Newer": {"x": 1}, "MACAddress": ""})";
    QTest::newRow("a changed field replaces its value only")
        << R"({"BaudRate": 230400, "TimeZone": 4, "Newer": true})" << R"({"TimeZone": 9})"
        << R"({"BaudRate": 230400, "TimeZone": 9, "Newer": true})";
    // Missing keys get what an empty reading shows, 0 and false, and not the defaults 2 and true.
    QTest::newRow("a key missing from what was read is added as the form read it")
        << R"({"Model": 61})" << "{}" << R"({"Model": 61, "TimeZone": 0, "AutoReconnect": false})";
    // The text "61" shows as 0 in the form. Since that 0 is not changed, the original "61" is
    // kept, while the edited IPPort goes from 0 to 8888 and replaces its text.
    QTest::newRow("a value of another kind stays unless changed")
        << R"({"Model": "61", "IPPort": "7777"})" << R"({"IPPort": 8888})" << R"({"Model": "61", "IPPort": 8888})";
}

void TestSettingsJson::changesAreLaidOverWhatWasRead()
{
    QFETCH(QString, base);
    QFETCH(QString, changes);
    QFETCH(QString, expected);
    const Json::Value read = parse(base.toUtf8().constData());
    // What the form gives right after showing `read`, and after the user's changes.
    const Settings shown(read);
    // Stands in for the form: all keys as shown, with the row's edits laid on top. Comparing shown
    // with this record is what tells changed fields from untouched ones.
    Json::Value changed = shown.toJson();
    const Json::Value edits = parse(changes.toUtf8().constData());
    for (const std::string &key : edits.getMemberNames())
        changed[key] = edits[key];

    const Json::Value result = settingsWithChanges(read, shown, Settings(changed));

    // Only the members named in the row are compared; the size check below covers the presence of
    // the rest.
    const Json::Value wanted = parse(expected.toUtf8().constData());
    for (const std::string &key : wanted.getMemberNames())
        QVERIFY2(result[key] == wanted[key], key.c_str());
    // A lower bound, because unknown keys such as Newer come on top of the record's 29.
    QVERIFY(static_cast<int>(result.size()) >= 29);
}

void TestSettingsJson::textIsWrittenAsItStands()
{
    SimWorld world;
    // Bare line feed and no spaces, unlike what settingsText produces, so any reformatting on the
    // way would be noticed.
    const QString text = QStringLiteral("{\"Model\":62,\n\"TimeZone\":7}");
    writeSettingsText(world.handle(), text);
    // The trace shows the argument escaped, with quotes and line feed as backslash sequences.
    // value(0) gives an empty string if no call was made, so the check fails instead of reading
    // past the list.
    QVERIFY(world.calls(QStringLiteral("libzorv_set_settings"))
                .value(0)
                .contains(QStringLiteral("(\"{\\\"Model\\\":62,\\n\\\"TimeZone\\\":7}\")")));
    QCOMPARE(readSettings(world.handle()).timeZone(), 7);
}

QTEST_GUILESS_MAIN(TestSettingsJson)
#include "tst_settings_json.moc"
