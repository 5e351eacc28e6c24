// zorv10-setup search run as a process on the simulated core (serial ports only: no test sends
// a broadcast): what it finds and prints, its refusals, and Ctrl+C during a search.
#include "SetupRun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace setuptest;

namespace {

// Repeats the option for each port: {a, b} becomes --serial a --serial b. An empty list adds no
// option at all.
QStringList serialOptions(const QStringList &ports)
{
    QStringList options;
    for (const QString &port : ports)
        options << QStringLiteral("--serial") << port;
    return options;
}

// Builds a list in the form the world's "lists" member takes, with each key doubling as its own
// description.
QJsonArray choices(const QStringList &keys)
{
    QJsonArray list;
    for (const QString &key : keys)
        list.append(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("description"), key}});
    return list;
}

} // namespace

// Runs the search command as a separate process against a world file that init() writes afresh.
// The table tests go through run() and compare exit code, stdout and stderr separately, since
// results go to the first stream and progress and refusals to the second. The Ctrl+C test drives
// its own QProcess instead, because it has to read the output and send a signal while the search
// is still going.
class TestSetupSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void printsEachDeviceWithTheSettingsToUse_data();
    void printsEachDeviceWithTheSettingsToUse();
    void refusals_data();
    void refusals();
    void ctrlCStopsTheSearch();

private:
    // Owns the directory of the current test. Assigning a new one in init() destroys the old one
    // and removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_world;
};

void TestSetupSearch::init()
{
    // Qt Test calls init() before each row of a table as well, so no row sees a world file changed
    // by the one before.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_world = m_dir->filePath(QStringLiteral("world.json"));
    QVERIFY(writeFile(m_world, worldWith([](QJsonObject &) {})));
}

void TestSetupSearch::printsEachDeviceWithTheSettingsToUse_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("progress");

    const QString device = QStringLiteral("/dev/ttyS0");
    QTest::newRow("one port, text") << QStringList{device} << false << QStringLiteral("[1/1] ttyS0: Найдено!\n");
    QTest::newRow("one port, JSON") << QStringList{device} << true << QStringLiteral("[1/1] ttyS0: Найдено!\n");
    // The busy port comes first to show that it is counted, reported with its reason and passed
    // over: the search goes on to the second port and still ends with code 0.
    QTest::newRow("a busy port beside it")
        << QStringList{QStringLiteral("/dev/ttyS1"), device} << true
        << QStringLiteral("[1/2] ttyS1: Не найдено! (Порт /dev/ttyS1 занят)\n[2/2] ttyS0: Найдено!\n");
}

void TestSetupSearch::printsEachDeviceWithTheSettingsToUse()
{
    QFETCH(QStringList, ports);
    QFETCH(bool, json);
    QFETCH(QString, progress);

    QJsonObject world = QJsonDocument::fromJson(contents(m_world)).object();
    // Both ports exist in the world for all rows, yet one --serial option gives "[1/1]": the total
    // counts the ports asked for, not those present.
    world.insert(QStringLiteral("serialPorts"),
                 QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("/dev/ttyS0")}},
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("/dev/ttyS1")}, {QStringLiteral("state"), QStringLiteral("busy")}}});
    QVERIFY(writeFile(m_world, QJsonDocument(world).toJson()));

    QStringList arguments = QStringList{QStringLiteral("search")} + serialOptions(ports);
    if (json)
        arguments << QStringLiteral("--json");
    const Run done = run(arguments, m_world);
    QCOMPARE(done.code, 0);
    // Progress is compared whole, so any other line on stderr fails the test.
    QCOMPARE(done.errText(), progress);
    const QString info = QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.");
    if (!json) {
        // In text form a device is its description, a tab and the settings as key=value pairs in
        // alphabetical order of their keys.
        QCOMPARE(done.outText(), info + QStringLiteral("\tBaudRate=57600 ComFile=/dev/ttyS0 Model=61 Port=0\n"));
        return;
    }
    // Each device is one line of JSON; a single newline means that one device was printed and that
    // its JSON is not spread over several lines.
    QCOMPARE(done.out.count('\n'), 1);
    const QJsonObject found = QJsonDocument::fromJson(done.out).object();
    // The whole object is compared, so an added member fails too. Numbers such as Port and Model
    // are expected as strings, which JSON comparison keeps apart from 61 or 0.
    QCOMPARE(found, (QJsonObject{{QStringLiteral("model"), QStringLiteral("61")},
                                 {QStringLiteral("name"), QStringLiteral("ЗОРВ-Ф 01")},
                                 {QStringLiteral("serial"), QStringLiteral("0001234567")},
                                 {QStringLiteral("info"), info},
                                 {QStringLiteral("settings"), QJsonObject{{QStringLiteral("BaudRate"), QStringLiteral("57600")},
                                                                          {QStringLiteral("ComFile"), QStringLiteral("/dev/ttyS0")},
                                                                          {QStringLiteral("Model"), QStringLiteral("61")},
                                                                          {QStringLiteral("Port"), QStringLiteral("0")}}}}));
}

void TestSetupSearch::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // The code tells the kinds of refusal apart: 1 for a well-formed command whose port is not
    // there, 2 for a command line that cannot be accepted.
    QTest::newRow("port that does not exist") << QStringList{QStringLiteral("--serial"), QStringLiteral("/dev/ttyS7")} << 1
                                              << QStringLiteral("последовательный порт /dev/ttyS7 не найден");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bluetooth")} << 2
                                    << QStringLiteral("неизвестный параметр: bluetooth");
    QTest::newRow("option without its port") << QStringList{QStringLiteral("--serial")} << 2
                                             << QStringLiteral("неверные параметры командной строки");
}

void TestSetupSearch::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);

    const Run done = run(QStringList{QStringLiteral("search")} + arguments, m_world);
    QCOMPARE(done.code, code);
    // Only the message is looked for, so other text may stand around it on stderr, but stdout has
    // to stay empty.
    QVERIFY2(done.errText().contains(message), qPrintable(done.errText()));
    QCOMPARE(done.out, QByteArray());
}

// Many silent ports, each with a long chain of probes, and one that gives up at once.
void TestSetupSearch::ctrlCStopsTheSearch()
{
    QStringList silent;
    for (int i = 0; i < 48; ++i)
        silent << QStringLiteral("/dev/ttyQ%1").arg(i);
    // The length of this list is what makes the search long enough to interrupt: each speed begun
    // on a port is tried with 300 models.
    QStringList models;
    for (int m = 1; m <= 300; ++m)
        models << QString::number(m);
    const QStringList speeds{QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"),
                             QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800")};
    QJsonObject world = QJsonDocument::fromJson(worldWith([](QJsonObject &) {})).object();
    QJsonArray ports;
    for (const QString &port : silent)
        ports.append(QJsonObject{{QStringLiteral("name"), port}});
    ports.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("/dev/ttyBusy")}, {QStringLiteral("state"), QStringLiteral("busy")}});
    world.insert(QStringLiteral("serialPorts"), ports);
    // With no devices nothing answers, so no port drops out of the search early by finding a
    // register.
    world.insert(QStringLiteral("devices"), QJsonArray());
    // These lists replace the choices for ports, models and speeds, which fixes the amount of
    // work: six speeds for each of the 48 silent ports.
    world.insert(QStringLiteral("lists"),
                 QJsonObject{{QStringLiteral("ExistedComFiles"), choices(silent + QStringList{QStringLiteral("/dev/ttyBusy")})},
                             {QStringLiteral("AutoModels"), choices(models)},
                             {QStringLiteral("BaudRate"), choices(speeds)}});
    QVERIFY(writeFile(m_world, QJsonDocument(world).toJson()));
    const QString log = m_dir->filePath(QStringLiteral("search.log"));

    QProcess process;
    QProcessEnvironment env = tillEnvironment(m_world);
    env.insert(QStringLiteral("ZORV10_LOG_FILE"), log);
    process.setProcessEnvironment(env);
    // The busy port is put first on the command line, ahead of the silent ones, so that its line
    // can appear early.
    process.start(QStringLiteral(ZORV_SETUP_PROGRAM),
                  QStringList{QStringLiteral("search")} + serialOptions(QStringList{QStringLiteral("/dev/ttyBusy")} + silent));
    QVERIFY(process.waitForStarted());
    // The busy port gives up at once: its line says the search is under way.
    QByteArray err;
    // Waiting in steps of a second means stderr is looked at even when stdout stays quiet. The
    // state check ends the loop if the program exits early, and the check after it then fails with
    // the output so far.
    while (!err.contains("ttyBusy") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        err += process.readAllStandardError();
    }
    QVERIFY2(err.contains("ttyBusy: Не найдено!"), err.constData());
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));
    err += process.readAllStandardError();

    // A normal exit means the program handled SIGINT and ended by itself instead of being killed
    // by it. 130 is the shell's convention for that signal: 128 + 2.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(err.endsWith("zorv10-setup: поиск остановлен\n"), err.constData());
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    // A speed begun is tried with every model, as the window's stop lets it, but no speed starts
    // after the stop: the ports do not all go through all their speeds.
    const QStringList lines = QString::fromUtf8(contents(log)).split(QLatin1Char('\n'));
    // The log has one such line for each port and speed begun, and ttyQ leaves the busy port out.
    // The count has to lie from 48, as many as there are silent ports, up to but not including 48
    // × 6 = 288, which would mean the stop cut nothing short.
    const int speedsBegun = lines.filter(QStringLiteral("Поиск ККТ на COM/dev/ttyQ")).size();
    QVERIFY2(speedsBegun >= silent.size(), qPrintable(log));
    QVERIFY2(speedsBegun < silent.size() * speeds.size(), qPrintable(QString::number(speedsBegun)));
}

QTEST_MAIN(TestSetupSearch)
#include "tst_setup_search.moc"
