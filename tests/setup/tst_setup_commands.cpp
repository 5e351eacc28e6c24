// zorv10-setup's check, params export and params import run as processes on the simulated core:
// what they print, how they end, and what reached the device.
#include "SetupRun.h"

#include "params/ZorvParamsDialog.h"
#include "params/ParamsDialogTest.h"
#include "support/ModalDriver.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace setuptest;

namespace {

// These are positions in the menu's action list, used with at() in the export test, so they must
// follow the order of the menu.
constexpr int ExportJson = 0; // entries of the dialog's Export menu
constexpr int ExportCsv = 1;

// Builds one entry of a device's "settings" object in the world file. The type is an index into
// kinds and must be 0 to 5; several types share a kind, so 0 and 2 both give "int". For example,
// settingOf(3, true) gives {"type": "bool", "value": true}.
QJsonObject settingOf(int type, const QJsonValue &value)
{
    static const char *const kinds[] = {"int", "string", "int", "bool", "string", "color"};
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(kinds[type])}, {QStringLiteral("value"), value}};
}

// The import's summary line is exactly the one expected, its members in their order.
bool summaryIs(const Run &done, const QJsonObject &expected)
{
    // QJsonObject keeps its keys sorted, so comparing parsed objects can't show the order in which
    // they were printed. The order is therefore read from byte positions in the raw output.
    const QByteArray &line = done.out;
    const int changed = line.indexOf("{\"changed\": ");
    const int unchanged = line.indexOf(", \"unchanged\": ");
    const int refused = line.indexOf(", \"refused\": [");
    const int written = line.indexOf(", \"written\": [");
    // The first member must stand at position 0 and the others must follow in rising order. A
    // missing member has position -1 and breaks the chain. The closing "]}\n" with a single
    // newline proves that nothing else was printed, and the parsed object then checks the values.
    return changed == 0 && changed < unchanged && unchanged < refused && refused < written && line.endsWith("]}\n")
        && line.count('\n') == 1 && QJsonDocument::fromJson(line).object() == expected;
}

} // namespace

// Most tests here start the setup program as a child process on a world file that plays the
// device, then look at its exit code, its two output streams and that file. A byte-for-byte equal
// world file is the proof that a command changed nothing. The export test also drives the real
// dialog in this process, to get the bytes the program has to match. The init and cleanup slots
// give each test and each data row its own directory, so no row sees what another left behind.
class TestSetupCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void versionAndHelp_data();
    void versionAndHelp();
    void programLinksNoWidgets();
    void badUsageExitsTwo_data();
    void badUsageExitsTwo();
    void checkPrintsTheDialogsResultLine_data();
    void checkPrintsTheDialogsResultLine();
    void checkOpensTheDrawerOnlyWhenAsked_data();
    void checkOpensTheDrawerOnlyWhenAsked();
    void badSettingsFileChangesNothing_data();
    void badSettingsFileChangesNothing();

    void exportWritesTheDialogsBytes_data();
    void exportWritesTheDialogsBytes();
    void failedExportKeepsTheOldFile();

    void importWritesOnlyWhatDiffersAndASecondRunNothing();
    void dryRunWritesNothing();
    void importRefusals_data();
    void importRefusals();
    void refusedWriteCommitsNothing();

private:
    // Names a file in the current test's temporary directory, so it works only between init and
    // cleanup.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The world file and the settings file of the built-in world's first device.
    void prepare(const QByteArray &world);

    // Deleting the object deletes the directory with the files in it. The two paths below point
    // into it and are set by prepare.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_world;
    QString m_settings;
};

// Qt Test calls this before every data row too, not just once per function. The world starts as
// the built-in one with nothing changed; a test that needs another device calls prepare again.
void TestSetupCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    prepare(worldWith([](QJsonObject &) {}));
}

// This runs after a failed check as well, where the test function has returned early. Modal
// answers still waiting would otherwise meet the dialogs of the next test.
void TestSetupCommands::cleanup()
{
    ModalDriver::clearActions();
    ZorvParamsDialog::forgetRememberedLayout();
    m_dir.reset();
}

// Overwrites both files, so a test that wants settings of its own must write them after this call.
// A failed QVERIFY returns from this helper alone: the test is marked as failed, but the caller
// goes on.
void TestSetupCommands::prepare(const QByteArray &world)
{
    m_world = path(QStringLiteral("world.json"));
    m_settings = path(QStringLiteral("settings.json"));
    QVERIFY(writeFile(m_world, world));
    QVERIFY(writeFile(m_settings, firstDeviceSettingsFile()));
}

void TestSetupCommands::versionAndHelp_data()
{
    // The "printed" column holds the start of the expected output, so the help texts can grow
    // below their first line without a change here.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");

    // The version is joined to its neighbours by the compiler, so ZORV_VERSION has to be a string
    // literal.
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                               << QStringLiteral("zorv10-setup " ZORV_VERSION "\n");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QStringLiteral("Использование: zorv10-setup КОМАНДА");
    QTest::newRow("check --help") << QStringList{QStringLiteral("check"), QStringLiteral("--help")}
                                  << QStringLiteral("Использование: zorv10-setup check --settings ФАЙЛ");
    QTest::newRow("params import -h") << QStringList{QStringLiteral("params"), QStringLiteral("import"), QStringLiteral("-h")}
                                      << QStringLiteral("Использование: zorv10-setup params import");
}

void TestSetupCommands::versionAndHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);

    const Run done = run(arguments, m_world);
    QCOMPARE(done.code, 0);
    QVERIFY2(done.outText().startsWith(printed), qPrintable(done.outText()));
    QCOMPARE(done.errText(), QString());
}

// A till may have no display and no GUI libraries' needs met: the program is made of Qt Core
// and Network alone.
void TestSetupCommands::programLinksNoWidgets()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(ZORV_SETUP_PROGRAM)});
    QVERIFY(ldd.waitForFinished());
    const QString linked = QString::fromUtf8(ldd.readAllStandardOutput());
    // Looking for Qt Core first guards the loop below: if ldd printed nothing, the unwanted
    // libraries would be missing from its output too and the test would pass without having
    // checked anything.
    QVERIFY2(linked.contains(QStringLiteral("Core.so")), qPrintable(linked));
    for (const char *library : {"Widgets.so", "Gui.so", "libxcb"})
        QVERIFY2(!linked.contains(QLatin1String(library)), qPrintable(linked));
}

void TestSetupCommands::badUsageExitsTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // No test creates x.json. These rows still expect the usage message and exit code 2, so the
    // command line has to be judged before the settings file matters.
    const QString settings = QStringLiteral("--settings=x.json");
    QTest::newRow("no command") << QStringList() << QStringLiteral("не указана команда");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("setup")} << QStringLiteral("неизвестная команда: setup");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("check"), settings, QStringLiteral("--force")}
                                    << QStringLiteral("неизвестный параметр: force");
    QTest::newRow("no settings") << QStringList{QStringLiteral("check")} << QStringLiteral("не указан параметр --settings");
    // Here --settings is the last word and has no value after it. The other rows give it as one
    // word with "=", while --format and --output below take their values as separate words.
    QTest::newRow("option without value") << QStringList{QStringLiteral("check"), QStringLiteral("--settings")}
                                          << QStringLiteral("неверные параметры командной строки");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("check"), settings, QStringLiteral("now")}
                                    << QStringLiteral("лишний аргумент: now");
    QTest::newRow("params alone") << QStringList{QStringLiteral("params")} << QStringLiteral("не указано действие");
    QTest::newRow("unknown format") << QStringList{QStringLiteral("params"), QStringLiteral("export"), settings,
                                                   QStringLiteral("--format"), QStringLiteral("xml"),
                                                   QStringLiteral("--output"), QStringLiteral("-")}
                                    << QStringLiteral("неизвестный формат: xml");
    QTest::newRow("import without input") << QStringList{QStringLiteral("params"), QStringLiteral("import"), settings}
                                          << QStringLiteral("не указан параметр --input");
}

// Exit code 2 is kept for a wrong command line; the tests below expect 1 when a well-formed
// command can't do its work. Standard output must stay empty in this case, so a script that reads
// it never takes an error for a result.
void TestSetupCommands::badUsageExitsTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const QByteArray before = contents(m_world);
    const Run done = run(arguments, m_world);
    QCOMPARE(done.code, 2);
    QVERIFY2(done.errText().contains(message), qPrintable(done.errText()));
    QCOMPARE(done.out, QByteArray());
    QCOMPARE(contents(m_world), before);
}

// The "out" text must match in full, while "err" is a fragment to be found. An empty "err" is
// stricter: it requires that nothing at all went to standard error.
void TestSetupCommands::checkPrintsTheDialogsResultLine_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QByteArray plain = worldWith([](QJsonObject &) {});
    QTest::newRow("fiscal device") << plain << firstDeviceSettingsFile() << 0
                                   << QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.\n") << QString();
    QTest::newRow("non-fiscal device")
        << worldWith([](QJsonObject &d) { d.insert(QStringLiteral("fiscal"), false); }) << firstDeviceSettingsFile() << 0
        << QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, НЕФИСК.\n") << QString();
    // The settings name model 500 here and 61 in the first row, and the printed line must be the
    // same, since it describes the device that answered.
    QTest::newRow("any model") << plain << firstDeviceSettingsFile(500) << 0
                               << QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.\n") << QString();
    // The expected fragment stops before the error number, so this row fixes the form of the
    // message but not the code. The next row does fix it, as 2.
    QTest::newRow("port that does not exist") << plain << firstDeviceSettingsFile(61, QStringLiteral("/dev/ttyS9")) << 1
                                              << QString() << QStringLiteral("zorv10-setup: [");
    QTest::newRow("device that does not answer")
        << worldWith([](QJsonObject &d) { d.insert(QStringLiteral("queryFails"), true); }) << firstDeviceSettingsFile() << 1
        << QString() << QStringLiteral("zorv10-setup: [2] ");
}

void TestSetupCommands::checkPrintsTheDialogsResultLine()
{
    QFETCH(QByteArray, world);
    QFETCH(QByteArray, settings);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);

    prepare(world);
    // This replaces the default settings that prepare has just written, so it has to come after
    // it.
    QVERIFY(writeFile(m_settings, settings));
    const Run done = run({QStringLiteral("check"), QStringLiteral("--settings"), m_settings}, m_world);
    QCOMPARE(done.code, code);
    QCOMPARE(done.outText(), out);
    if (err.isEmpty())
        QCOMPARE(done.errText(), QString());
    else
        QVERIFY2(done.errText().contains(err), qPrintable(done.errText()));
}

void TestSetupCommands::checkOpensTheDrawerOnlyWhenAsked_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("drawerOpened");

    QTest::newRow("without --drawer") << QStringList() << false;
    QTest::newRow("with --drawer") << QStringList{QStringLiteral("--drawer")} << true;
}

// The exit code is 0 in both rows, so the drawer is judged by the counter that the simulated
// device keeps in the world file. The counter must be exactly 1 with the option, which also rules
// out a second opening.
void TestSetupCommands::checkOpensTheDrawerOnlyWhenAsked()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, drawerOpened);

    const Run done = run(QStringList{QStringLiteral("check"), QStringLiteral("--settings"), m_settings} + extra, m_world);
    QCOMPARE(done.code, 0);
    const QJsonObject world = QJsonDocument::fromJson(contents(m_world)).object();
    const QJsonObject device = world.value(QStringLiteral("devices")).toArray().at(0).toObject();
    // A missing counter reads as 0, so the row without the option holds whether or not the world
    // file has the key.
    QCOMPARE(device.value(QStringLiteral("drawerOpenings")).toInt(), drawerOpened ? 1 : 0);
}

void TestSetupCommands::badSettingsFileChangesNothing_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("message");

    const QStringList check{QStringLiteral("check")};
    const QStringList exportJson{QStringLiteral("params"), QStringLiteral("export"), QStringLiteral("--format=json"),
                                 QStringLiteral("--output=-")};
    QByteArray lacking = firstDeviceSettingsFile();
    // Renaming the key keeps the text valid JSON, so this row gets past the parser and reaches the
    // check for missing keys. The quotes in the pattern limit the change to the key itself.
    lacking.replace("\"BaudRate\"", "\"Speed\"");
    QTest::newRow("not JSON") << check << QByteArray("{\"Model\": 61,") << QStringLiteral("не является JSON");
    QTest::newRow("not an object") << check << QByteArray("[1, 2]") << QStringLiteral("не является объектом JSON");
    QTest::newRow("lacks a key") << check << lacking << QStringLiteral("нет ключей: BaudRate");
    // This row goes through export to standard output, where the output must still be empty on
    // failure: no opening bracket or header may be printed before the settings have been read.
    QTest::newRow("empty, export") << exportJson << QByteArray() << QStringLiteral("не является JSON");
}

void TestSetupCommands::badSettingsFileChangesNothing()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);

    QVERIFY(writeFile(m_settings, settings));
    const QByteArray before = contents(m_world);
    // The settings option goes last, which suits both the one-word check and the longer export
    // command.
    const Run done = run(command + QStringList{QStringLiteral("--settings"), m_settings}, m_world);
    QCOMPARE(done.code, 1);
    QVERIFY2(done.errText().contains(message), qPrintable(done.errText()));
    QCOMPARE(done.out, QByteArray());
    QCOMPARE(contents(m_world), before);
}

// "entry" picks the format in the dialog's menu and "format" names it for the program, so the two
// must agree in each row or the comparison sets JSON against CSV.
void TestSetupCommands::exportWritesTheDialogsBytes_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("toStandardOutput");

    QTest::newRow("JSON to a file") << ExportJson << QStringLiteral("json") << false;
    QTest::newRow("JSON to standard output") << ExportJson << QStringLiteral("json") << true;
    QTest::newRow("CSV to a file") << ExportCsv << QStringLiteral("csv") << false;
    QTest::newRow("CSV to standard output") << ExportCsv << QStringLiteral("csv") << true;
}

void TestSetupCommands::exportWritesTheDialogsBytes()
{
    QFETCH(int, entry);
    QFETCH(QString, format);
    QFETCH(bool, toStandardOutput);

    // Values of every type, a negative number, markup, quotes, and a parameter the device refuses.
    const QByteArray world = worldWith([](QJsonObject &d) {
        // The keys are parameter numbers, and this object replaces the first device's settings as
        // a whole. Parameter 64 shows how a colour is kept, as a plain number: 0x10203 is 66051.
        QJsonObject settings;
        settings.insert(QStringLiteral("1"), settingOf(0, 7));
        settings.insert(QStringLiteral("3"), settingOf(3, true));
        settings.insert(QStringLiteral("5"), settingOf(0, 1));
        settings.insert(QStringLiteral("8"), settingOf(1, QStringLiteral("a\"b\",c")));
        settings.insert(QStringLiteral("20"), settingOf(1, QStringLiteral("⇌ООО «Ромашка»")));
        settings.insert(QStringLiteral("64"), settingOf(5, 0x10203));
        d.insert(QStringLiteral("settings"), settings);
        // Parameter 2 can't be read on either side, so both exports have to deal with the gap in
        // the same way. The last check of the test looks for its number.
        d.insert(QStringLiteral("refuseRead"), QJsonArray{2});
    });
    // The program reads this world from the file, while the dialog below gets the same bytes in
    // memory. Differing exports can then come only from the two exporters.
    prepare(world);

    QByteArray fromDialog;
    {
        // The device is declared before the dialog that uses its executor, so it is destroyed
        // after it. The block ends both before the program is started.
        ConnectedDevice device(QString::fromUtf8(world));
        ZorvParamsDialog dialog(device.executor());
        dialog.show();
        const QString file = path(QStringLiteral("dialog.") + format);
        ModalDriver::SeenBox notice;
        // The answers are lined up before the menu entry is triggered and stand in the order of
        // the boxes: first the file dialog, then the notice about the export.
        ModalDriver::whenModal({ModalDriver::answerFileDialog(file), ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))});
        button(&dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(entry)->trigger();
        ModalDriver::clearActions();
        fromDialog = contents(file);
    }
    // When a file can't be opened, contents() returns a 16-byte text instead. Without this check,
    // two exports that both failed to appear would compare as equal.
    QVERIFY(fromDialog.size() > 100);

    const QString output = toStandardOutput ? QStringLiteral("-") : path(QStringLiteral("setup.") + format);
    const Run done = run({QStringLiteral("params"), QStringLiteral("export"), QStringLiteral("--settings"), m_settings,
                          QStringLiteral("--format"), format, QStringLiteral("--output"), output},
                         m_world);
    // One unreadable parameter doesn't make the export fail: the code stays 0 and the parameter is
    // reported on standard error, apart from the exported bytes.
    QCOMPARE(done.code, 0);
    QCOMPARE(toStandardOutput ? done.out : contents(output), fromDialog);
    // The one parameter the device would not give is named, as the dialog names it.
    QVERIFY2(done.errText().contains(QStringLiteral("(2)")), qPrintable(done.errText()));
}

void TestSetupCommands::failedExportKeepsTheOldFile()
{
    const QString output = path(QStringLiteral("old.json"));
    QVERIFY(writeFile(output, "old bytes"));
    // This rewrites the world and the settings but leaves old.json alone. The device now fails its
    // queries, so the export breaks off after the output path is already known.
    prepare(worldWith([](QJsonObject &d) { d.insert(QStringLiteral("queryFails"), true); }));
    const Run done = run({QStringLiteral("params"), QStringLiteral("export"), QStringLiteral("--settings"), m_settings,
                          QStringLiteral("--format=json"), QStringLiteral("--output"), output},
                         m_world);
    QCOMPARE(done.code, 1);
    QVERIFY2(done.errText().startsWith(QStringLiteral("zorv10-setup: [2] ")), qPrintable(done.errText()));
    // An export that emptied its target before the device had answered would fail here.
    QCOMPARE(contents(output), QByteArray("old bytes"));
}

void TestSetupCommands::importWritesOnlyWhatDiffersAndASecondRunNothing()
{
    const QString input = path(QStringLiteral("fleet.json"));
    // The header line and the OFD server change, the till number is the device's already.
    QVERIFY(writeFile(input, QJsonDocument(QJsonObject{
        {QStringLiteral("info"), QJsonObject{{QStringLiteral("Model"), 61}}},
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("1"), 1}, {QStringLiteral("20"), QStringLiteral("ООО «Ландыш»")},
                                               {QStringLiteral("40"), QStringLiteral("ofd2.example.org")}}}}).toJson()));
    // Both runs use this same list, so the second differs from the first only in the state of the
    // device.
    const QStringList import{QStringLiteral("params"), QStringLiteral("import"), QStringLiteral("--settings"), m_settings,
                             QStringLiteral("--input"), input};

    const Run first = run(import, m_world);
    QCOMPARE(first.code, 0);
    // The inner brackets around the object are needed: QVERIFY2 is a macro, and the commas between
    // the braces would otherwise split its arguments.
    QVERIFY2(summaryIs(first,
             (QJsonObject{{QStringLiteral("changed"), 2}, {QStringLiteral("unchanged"), 1},
                          {QStringLiteral("refused"), QJsonArray()}, {QStringLiteral("written"), QJsonArray{20, 40}}})),
             first.out.constData());
    // The summary is the program's own account, so the values are also read back from the world
    // file to show that they reached the device.
    const QJsonObject settings = firstDeviceSettings(m_world);
    QCOMPARE(settings.value(QStringLiteral("20")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("ООО «Ландыш»"));
    QCOMPARE(settings.value(QStringLiteral("40")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("ofd2.example.org"));

    // The copy is taken after the first run, which did change the file; the second run is measured
    // against this state.
    const QByteArray afterFirst = contents(m_world);
    const Run second = run(import, m_world);
    QCOMPARE(second.code, 0);
    // The three parameters of the file now all match the device, so the counts move from 2 and 1
    // to 0 and 3.
    QVERIFY2(summaryIs(second,
             (QJsonObject{{QStringLiteral("changed"), 0}, {QStringLiteral("unchanged"), 3},
                          {QStringLiteral("refused"), QJsonArray()}, {QStringLiteral("written"), QJsonArray()}})),
             second.out.constData());
    // Nothing written, nothing committed.
    QCOMPARE(contents(m_world), afterFirst);
}

// A dry run still compares the file with the device: "changed" is 2 for the values that would be
// written, while "written" stays empty. The two members differ in just this way, so a script can
// tell a plan from a finished import.
void TestSetupCommands::dryRunWritesNothing()
{
    const QString input = path(QStringLiteral("fleet.json"));
    QVERIFY(writeFile(input, R"({"info": {"Model": 61}, "params": {"1": 9, "3": 0}})"));
    const QByteArray before = contents(m_world);
    const Run done = run({QStringLiteral("params"), QStringLiteral("import"), QStringLiteral("--settings"), m_settings,
                          QStringLiteral("--input"), input, QStringLiteral("--dry-run")},
                         m_world);
    QCOMPARE(done.code, 0);
    QVERIFY2(summaryIs(done,
             (QJsonObject{{QStringLiteral("changed"), 2}, {QStringLiteral("unchanged"), 0},
                          {QStringLiteral("refused"), QJsonArray()}, {QStringLiteral("written"), QJsonArray()}})),
             done.out.constData());
    QCOMPARE(contents(m_world), before);
}

void TestSetupCommands::importRefusals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // on standard error, or in "refused"
    QTest::addColumn<QJsonArray>("written");

    // The settings name model 61 and the file 62, so the import stops with code 1 and its message
    // names the option that lets it through. The next row repeats the file with that option. Files
    // without "info", as further below, need no such option.
    QTest::newRow("other model") << QByteArray(R"({"info": {"Model": 62}, "params": {"1": 9}})") << QStringList() << 1
                                 << QStringLiteral("--other-model") << QJsonArray();
    QTest::newRow("other model allowed") << QByteArray(R"({"info": {"Model": 62}, "params": {"1": 9}})")
                                         << QStringList{QStringLiteral("--other-model")} << 0 << QString() << QJsonArray{1};
    // The outer brace is left unclosed on purpose. The next row is valid JSON, but its parameter
    // holds an object where a plain value belongs; both get the same message.
    QTest::newRow("not JSON") << QByteArray(R"({"params": {"1": 9})") << QStringList() << 1
                              << QStringLiteral("не является файлом параметров") << QJsonArray();
    QTest::newRow("no parameters file") << QByteArray(R"({"params": {"1": {"value": 9}}})") << QStringList() << 1
                                        << QStringLiteral("не является файлом параметров") << QJsonArray();
    // A value that fails its check is dropped by itself: parameter 2 is refused, parameter 1 is
    // written, and the exit code is still 0.
    QTest::newRow("value out of range, the rest taken")
        << QByteArray(R"({"params": {"1": 9, "2": 999999999}})") << QStringList() << 0
        << QStringLiteral("вне допустимых пределов") << QJsonArray{1};
    // The middle group has two digits where the telephone mask wants three. Nothing else is in the
    // file, so nothing is written.
    QTest::newRow("text against the mask")
        << QByteArray(R"({"params": {"7": "+7 (495) 12-45-67"}})") << QStringList() << 0
        << QStringLiteral("не подходит под маску") << QJsonArray();
    // Without the confirming option the change is listed as refused, with the option named in the
    // reason, and the code is 0. The row after it adds the option, and the same value is written.
    QTest::newRow("warned change unconfirmed") << QByteArray(R"({"params": {"6": 2}})") << QStringList() << 0
                                               << QStringLiteral("--confirm-warnings") << QJsonArray();
    QTest::newRow("warned change confirmed") << QByteArray(R"({"params": {"6": 2}})")
                                             << QStringList{QStringLiteral("--confirm-warnings")} << 0 << QString()
                                             << QJsonArray{6};
}

void TestSetupCommands::importRefusals()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QJsonArray, written);

    const QString input = path(QStringLiteral("fleet.json"));
    QVERIFY(writeFile(input, file));
    const QByteArray before = contents(m_world);
    const Run done = run(QStringList{QStringLiteral("params"), QStringLiteral("import"), QStringLiteral("--settings"),
                                     m_settings, QStringLiteral("--input"), input} + extra,
                         m_world);
    QCOMPARE(done.code, code);
    // A non-zero code means the file was turned down as a whole, so the reason is on standard
    // error, there is no summary and the device is untouched. With code 0 the reasons are inside
    // the summary, which the rest of the test reads.
    if (code != 0) {
        QVERIFY2(done.errText().contains(message), qPrintable(done.errText()));
        QCOMPARE(done.out, QByteArray());
        QCOMPARE(contents(m_world), before);
        return;
    }
    const QJsonObject summary = QJsonDocument::fromJson(done.out).object();
    QCOMPARE(summary.value(QStringLiteral("written")).toArray(), written);
    const QJsonArray refused = summary.value(QStringLiteral("refused")).toArray();
    // The rows with a message expect exactly one refusal, so a second parameter refused by mistake
    // would show up even if the text matched.
    if (message.isEmpty())
        QCOMPARE(refused, QJsonArray());
    else
        QVERIFY2(refused.size() == 1 && refused.at(0).toString().contains(message), done.out.constData());
    if (written.isEmpty())
        QCOMPARE(contents(m_world), before);
}

// Here the values pass the program's own checks and the device itself rejects one while it is
// being written. Unlike a value refused beforehand, this ends the import with code 1 and no
// summary.
void TestSetupCommands::refusedWriteCommitsNothing()
{
    prepare(worldWith([](QJsonObject &d) { d.insert(QStringLiteral("refuseWrite"), QJsonArray{20}); }));
    const QString input = path(QStringLiteral("fleet.json"));
    QVERIFY(writeFile(input, R"({"params": {"1": 9, "20": "ООО «Ландыш»", "40": "ofd2.example.org"}})"));
    const QByteArray before = contents(m_world);
    const Run done = run({QStringLiteral("params"), QStringLiteral("import"), QStringLiteral("--settings"), m_settings,
                          QStringLiteral("--input"), input},
                         m_world);
    QCOMPARE(done.code, 1);
    QVERIFY2(done.errText().contains(QStringLiteral("Не удалось записать параметр 20")), qPrintable(done.errText()));
    QCOMPARE(done.out, QByteArray());
    // Parameters 1 and 40 are acceptable to the device, yet neither may remain: the import takes
    // effect in full or not at all once writing has begun.
    QCOMPARE(contents(m_world), before);
}

// The dialog in the export test needs the QApplication made here. The child processes run without
// a display, because run() removes those variables from their environment alone.
QTEST_MAIN(TestSetupCommands)
#include "tst_setup_commands.moc"
