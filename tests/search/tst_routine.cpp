// The search routine of one channel against the simulated driver core: probe order, stops,
// log lines, failures and the TCP/IP search over loopback.
#include "SearchTestSupport.h"
#include "support/SimWorld.h"

#include "search/SearchLog.h"
#include "search/SearchRoutine.h"
#include "search/SearchThreads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace SearchTest;
using SettingsMap = QMap<QString, QString>;

namespace {

// Builds one driver list from bare keys. The key doubles as its description, and the order of the
// keys is kept, so a test can offer values in an order that differs from the one the search should
// follow.
QJsonArray choices(const QStringList &keys)
{
    QJsonArray list;
    for (const QString &key : keys)
        list.append(QJsonObject{{"key", key}, {"description", key}});
    return list;
}

// Builds the JSON text a SimWorld is created from: the two lists the routine asks for, the serial
// ports and the devices. The default ports matter to the failure tests: /dev/ttyS0 is free,
// /dev/ttyS1 is busy, and another name, such as /dev/ttyS9, does not exist.
QString world(const QStringList &speeds, const QStringList &models, const QJsonArray &devices,
              const QJsonArray &serialPorts = {QJsonObject{{"name", "/dev/ttyS0"}, {"state", "free"}},
                                               QJsonObject{{"name", "/dev/ttyS1"}, {"state", "busy"}}})
{
    const QJsonObject w{{"lists", QJsonObject{{"BaudRate", choices(speeds)}, {"AutoModels", choices(models)}}},
                        {"serialPorts", serialPorts},
                        {"devices", devices}};
    return QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact));
}

// Serial number, version and fiscal flag are fixed, so the text told for a found device follows
// from its name alone: "ЗОРВ-Ф 02" gives "ЗОРВ-Ф 02, №00077, версия: 3.0.1, ФИСК." With queryFails
// set the device can still be opened, but asking for its data fails.
QJsonObject device(int model, const QString &name, const QJsonObject &channel, bool queryFails = false)
{
    return QJsonObject{{"model", model}, {"name", name}, {"serial", "00077"}, {"version", "3.0.1"},
                       {"fiscal", true}, {"queryFails", queryFails}, {"channel", channel}};
}

// The place where a simulated device sits. The numbers are JSON numbers here, while the rows
// handed to the routine carry the same values as strings under other key names (comFile here,
// ComFile there).
QJsonObject serialChannel(const QString &comFile, int baudRate)
{
    return QJsonObject{{"port", 0}, {"comFile", comFile}, {"baudRate", baudRate}};
}

QJsonObject tcpChannel(const QString &address, int port)
{
    return QJsonObject{{"port", 2}, {"ipAddress", address}, {"ipPort", port}};
}

// The settings a serial row starts with. Speed and model are left out on purpose: the routine
// fills them in from the driver's lists, and the tests check which ones it chose.
SettingsMap serialRow(const QString &comFile)
{
    return {{"Port", "0"}, {"ComFile", comFile}};
}

SettingsMap usbRow(const QString &path)
{
    return {{"Port", "1"}, {"UsbDevicePath", path}};
}

// What one routine emitted, in order, as readable lines.
class Recorder : public QObject
{
public:
    // Connects to the signals before the run, so a Recorder must be built before runRoutine is
    // called. With the routine on the same thread the lambdas run inside each emit, which is why
    // the order in events is the order of emission.
    explicit Recorder(SearchRoutine &routine)
    {
        connect(&routine, &SearchRoutine::started, this, [this](int i) { events << QStringLiteral("started %1").arg(i); });
        connect(&routine, &SearchRoutine::updated, this,
                [this](int i, const QString &c) { events << QStringLiteral("updated %1 %2").arg(i).arg(c); });
        connect(&routine, &SearchRoutine::finished, this, [this](int i) { events << QStringLiteral("finished %1").arg(i); });
        // The found signal carries no settings, so the ones of the latest iteration are stored
        // beside it. This makes foundWith a check of its own: if the routine did not announce the
        // successful probe before found, an earlier probe's settings would show up here.
        connect(&routine, &SearchRoutine::found, this, [this](int i, const QString &info) {
            events << QStringLiteral("found %1 %2").arg(i).arg(info);
            foundWith << lastSettings;
        });
        connect(&routine, &SearchRoutine::failed, this,
                [this](int i, const QString &reason) { events << QStringLiteral("failed %1 %2").arg(i).arg(reason); });
        connect(&routine, &SearchRoutine::iteration, this, [this](int i, const SettingsMap &s) {
            events << QStringLiteral("iteration %1").arg(i);
            iterations << s;
            lastSettings = s;
        });
    }

    // The space after the kind makes the match cover the whole first word, so a kind that is
    // merely the beginning of another one would not pick up its lines.
    QStringList ofKind(const QString &kind) const
    {
        QStringList lines;
        for (const QString &e : events)
            if (e.startsWith(kind + QLatin1Char(' ')))
                lines << e;
        return lines;
    }
    // Gives one entry per iteration, in order. An iteration without the key yields an empty string
    // instead of being skipped, so positions stay aligned between calls for different keys.
    QStringList iterationValues(const QString &key) const
    {
        QStringList values;
        for (const SettingsMap &s : iterations)
            values << s.value(key);
        return values;
    }

    QStringList events;
    QList<SettingsMap> iterations;
    QList<SettingsMap> foundWith;
    SettingsMap lastSettings;
};

// Runs a routine to its end on this thread; signals arrive directly. This being the GUI
// thread, its log lines are written on the search's pool: they are all in once that is idle.
void runRoutine(SearchRoutine &routine)
{
    // run() is called directly instead of through startSearchRoutine, which hands over ownership
    // of the routine. That is why the tests using this helper can keep their routine on the stack.
    routine.run();
    waitForSearchThreads();
}

} // namespace

// Each test builds a world, runs one routine against it and then compares three records: the
// signals the Recorder saw, the lines in the search log and the calls that reached the driver
// core. Functions ending in _data supply the rows for the test of the same name.
class TestSearchRoutine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void speedOrder_data();
    void speedOrder();
    void serialDeviceAtFirstSpeedStopsThePort();
    void serialPortFailure_data();
    void serialPortFailure();
    void usbQueryFailureTriesTheOtherModelsAtThatSpeedOnly();
    void usbDeviceFound();
    void usbUnavailableGivesUpThePath();
    void cancelStopsBeforeTheNextProbe_data();
    void cancelStopsBeforeTheNextProbe();
    void unknownPortDoesNothing_data();
    void unknownPortDoesNothing();
    void listFailureStillEnds_data();
    void listFailureStillEnds();
    void emptyModelListProbesNothing();
    void failingReleaseIsLoggedAndRetried_data();
    void failingReleaseIsLoggedAndRetried();
    void searchGoesThroughTheRemoteServer();
    void tcpProbesEveryReply();
    void tcpCancelDuringScanProbesNothing();
    void routineIsDeletedOnItsOwnThread_data();
    void routineIsDeletedOnItsOwnThread();
    void logLinesAreWrittenOffTheGuiThreadInOrder();

private:
    // Owns the simulated driver core of the running test. It has to stay alive until the checks
    // are done, because they read its handle id and the calls it recorded.
    std::unique_ptr<SimWorld> m_sim;
};

void TestSearchRoutine::initTestCase()
{
    // Registers the map with Qt's type system so that signals carrying it can also be delivered
    // through queued connections between threads.
    qRegisterMetaType<SettingsMap>();
}

void TestSearchRoutine::init()
{
    // An assignment from make_unique builds the new world before the old one is destroyed.
    // Emptying the pointer around each test keeps two worlds from overlapping, also after a test
    // that left early on a failed check.
    m_sim.reset();
}

void TestSearchRoutine::cleanup()
{
    m_sim.reset();
}

// The rule behind the rows: 115200, 57600 and 4800 come first in that order, as far as they are
// offered, and the rest follow from fastest to slowest.
void TestSearchRoutine::speedOrder_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("tried");

    QTest::newRow("115200, 4800 and a further one")
        << QStringList{"4800", "9600", "115200"} << QStringList{"115200", "4800", "9600"};
    // 115200, 57600 and 4800 are taken out first, which leaves 19200 and 38400. These are sorted
    // downwards, so 38400 is tried before 19200 although it was offered later.
    QTest::newRow("all three preferred and two others")
        << QStringList{"19200", "4800", "57600", "38400", "115200"}
        << QStringList{"115200", "57600", "4800", "38400", "19200"};
    QTest::newRow("none preferred: fastest first") << QStringList{"9600", "300", "19200"}
                                                   << QStringList{"19200", "9600", "300"};
    // Converted to a number "fast" is 0, which puts it behind 9600. It is still tried, and with
    // its text unchanged.
    QTest::newRow("a text that is no number counts as 0") << QStringList{"fast", "9600"}
                                                          << QStringList{"9600", "fast"};
}

void TestSearchRoutine::speedOrder()
{
    QFETCH(QStringList, offered);
    QFETCH(QStringList, tried);
    // With one model and no device, each speed costs exactly one probe that fails without ending
    // the search. The list of speeds seen is therefore the complete order, and the number of opens
    // equals the number of speeds.
    m_sim = std::make_unique<SimWorld>(world(offered, {"61"}, {}));
    SearchRoutine routine(0, serialRow("/dev/ttyS0"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    QCOMPARE(recorder.iterationValues("BaudRate"), tried);
    // The driver core got the speeds in that order too.
    QCOMPARE(settingValues("BaudRate", m_sim->handleId()), tried);
    QCOMPARE(callsOf("libzorv_open", m_sim->handleId()).size(), tried.size());
}

// 4800 is offered first, but 115200 is tried first. There model 61 gets no answer and model 62
// does, so neither model 63 nor the speed 4800 may be touched: two probes out of a possible six.
void TestSearchRoutine::serialDeviceAtFirstSpeedStopsThePort()
{
    m_sim = std::make_unique<SimWorld>(
        world({"4800", "115200"}, {"61", "62", "63"}, {device(62, "ЗОРВ-Ф 02", serialChannel("/dev/ttyS0", 115200))}));
    SearchRoutine routine(4, serialRow("/dev/ttyS0"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    const QString info = QStringLiteral("ЗОРВ-Ф 02, №00077, версия: 3.0.1, ФИСК.");
    // Two iterations for two probes: the first announces the speed with model 61, the second
    // announces model 62 just before it is reported as found. The index 4 given to the constructor
    // comes back in each signal, which is how a receiver tells the channels apart.
    QCOMPARE(recorder.events, (QStringList{"started 4", "iteration 4", "iteration 4", "found 4 " + info, "finished 4"}));
    QCOMPARE(recorder.foundWith.first(), (SettingsMap{{"Port", "0"}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", "115200"},
                                                      {"Model", "62"}}));
    // The leading digit is the level: 2 for progress, 0 for a failure. The progress line is
    // written once per speed, while a result line is written for each model tried.
    QCOMPARE(searchLog(), (QStringList{
                              "2 [ПОИСК] Поиск ККТ на COM/dev/ttyS0:115200...",
                              "0 [ПОИСК] ККТ не найдена на COM/dev/ttyS0:115200 (Нет связи с ККТ)",
                              "2 [ПОИСК] ККТ найдена на COM/dev/ttyS0:115200 (" + info + ")",
                          }));
    // The probe's settings reached the driver core in full before the open.
    const QStringList calls = callsOf(QString(), m_sim->handleId());
    // An empty server address is still sent to the driver, and once for the handle, not once for
    // each of the two probes.
    QVERIFY(calls.filter("libzorv_set_single_setting(\"RemoteServerAddr\", \"\")").size() == 1);
    QCOMPARE(settingValues("Model", m_sim->handleId()), (QStringList{"61", "62"}));
    QCOMPARE(settingValues("Port", m_sim->handleId()), (QStringList{"0", "0"}));
    QCOMPARE(settingValues("ComFile", m_sim->handleId()), (QStringList{"/dev/ttyS0", "/dev/ttyS0"}));
    QCOMPARE(SimWorld::openConnections(), 0);
    // One handle is alive after a run in which the routine destroyed its own, as
    // listFailureStillEnds shows with its count of destroy calls. A routine that leaked its handle
    // would raise this number.
    QCOMPARE(zorvsim_live_handles(), 1);
}

// The error code of the open decides how far the search goes on. Codes 3 and 4 concern the port
// itself, so other speeds and models cannot help and the port is given up after one open. Code 2
// only means that nothing answered this combination, so the search continues.
void TestSearchRoutine::serialPortFailure_data()
{
    QTest::addColumn<QString>("comFile");
    QTest::addColumn<int>("opens");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("failed");

    // The failure line names the port without a speed, because the verdict holds for the port as a
    // whole. Compare the code 2 row, where each line carries the speed that was tried.
    QTest::newRow("missing port, code 3") << "/dev/ttyS9" << 1
                                          << QStringList{"2 [ПОИСК] Поиск ККТ на COM/dev/ttyS9:115200...",
                                                         "0 [ПОИСК] ККТ не найдена на COM/dev/ttyS9 (Порт /dev/ttyS9 не существует)"}
                                          << QStringList{"failed 1 Порт /dev/ttyS9 не существует"};
    QTest::newRow("busy port, code 4") << "/dev/ttyS1" << 1
                                       << QStringList{"2 [ПОИСК] Поиск ККТ на COM/dev/ttyS1:115200...",
                                                      "0 [ПОИСК] ККТ не найдена на COM/dev/ttyS1 (Порт /dev/ttyS1 занят)"}
                                       << QStringList{"failed 1 Порт /dev/ttyS1 занят"};
    // Two speeds with two models each make 4 opens. The log has one progress line and two failure
    // lines per speed, 6 in total, and there is no failed signal because the channel was searched
    // to its end.
    QTest::newRow("no device, code 2: every probe")
        << "/dev/ttyS0" << 4
        << QStringList{"2 [ПОИСК] Поиск ККТ на COM/dev/ttyS0:115200...",
                       "0 [ПОИСК] ККТ не найдена на COM/dev/ttyS0:115200 (Нет связи с ККТ)",
                       "0 [ПОИСК] ККТ не найдена на COM/dev/ttyS0:115200 (Нет связи с ККТ)",
                       "2 [ПОИСК] Поиск ККТ на COM/dev/ttyS0:4800...",
                       "0 [ПОИСК] ККТ не найдена на COM/dev/ttyS0:4800 (Нет связи с ККТ)",
                       "0 [ПОИСК] ККТ не найдена на COM/dev/ttyS0:4800 (Нет связи с ККТ)"}
        << QStringList();
}

void TestSearchRoutine::serialPortFailure()
{
    QFETCH(QString, comFile);
    m_sim = std::make_unique<SimWorld>(world({"4800", "115200"}, {"61", "62"}, {}));
    SearchRoutine routine(1, serialRow(comFile), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    // QTEST fetches the column with the type of its first argument. The column is declared as int,
    // so the size has to be cast to exactly that type.
    QTEST(int(callsOf("libzorv_open", m_sim->handleId()).size()), "opens");
    QTEST(searchLog(), "log");
    // A channel given up tells why; one where nothing answered does not.
    QTEST(recorder.ofKind("failed"), "failed");
    QVERIFY(recorder.ofKind("found").isEmpty());
    // Giving up a channel does not skip the closing signal: finished comes last here, whether a
    // failed signal came before it or not.
    QCOMPARE(recorder.events.last(), QStringLiteral("finished 1"));
    QCOMPARE(zorvsim_live_handles(), 1);
}

// The device opens as model 61, but its query fails. The routine moves on to models 62 and 63 at
// 115200, which find nothing to open, and then ends without trying 4800. On a serial port an
// unanswered speed would be followed by the next one.
void TestSearchRoutine::usbQueryFailureTriesTheOtherModelsAtThatSpeedOnly()
{
    m_sim = std::make_unique<SimWorld>(world({"4800", "115200"}, {"61", "62", "63"},
                                             {device(61, "ЗОРВ-Ф 01", QJsonObject{{"port", 1}, {"usbDevicePath", "auto"}}, true)}));
    SearchRoutine routine(0, usbRow("auto"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    QCOMPARE(settingValues("Model", m_sim->handleId()), (QStringList{"61", "62", "63"}));
    QCOMPARE(settingValues("BaudRate", m_sim->handleId()), (QStringList{"115200", "115200", "115200"}));
    QCOMPARE(settingValues("UsbDevicePath", m_sim->handleId()), (QStringList{"auto", "auto", "auto"}));
    // The row shows the speed, the same for all three: told once.
    QCOMPARE(recorder.iterationValues("BaudRate"), QStringList{"115200"});
    // One query for three probes: the data is asked for only after an open that succeeded, and
    // models 62 and 63 never got that far.
    QCOMPARE(callsOf("libzorv_query_data", m_sim->handleId()).size(), 1);
    QVERIFY(recorder.ofKind("found").isEmpty());
    // The query's own failure is told, not what closing left behind.
    QCOMPARE(searchLog(), (QStringList{"2 [ПОИСК] Поиск ККТ по USB [auto]...",
                                       "0 [ПОИСК] ККТ не найдена на USB [auto] (Нет связи с ККТ)",
                                       "0 [ПОИСК] ККТ не найдена на USB [auto] (Нет связи с ККТ)",
                                       "0 [ПОИСК] ККТ не найдена на USB [auto] (Нет связи с ККТ)"}));
    QCOMPARE(SimWorld::openConnections(), 0);
}

void TestSearchRoutine::usbDeviceFound()
{
    // The channel of a USB device has no speed, yet the routine still sets one and reports it: the
    // found settings below contain 115200, the first in the search order. The log line names the
    // path and leaves the speed out.
    m_sim = std::make_unique<SimWorld>(world({"115200", "4800"}, {"61", "62"},
                                             {device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 1}, {"usbDevicePath", "/dev/bus/usb/001/004"}})}));
    SearchRoutine routine(2, usbRow("/dev/bus/usb/001/004"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    const QString info = QStringLiteral("ЗОРВ-Ф 02, №00077, версия: 3.0.1, ФИСК.");
    QCOMPARE(recorder.ofKind("found"), QStringList{"found 2 " + info});
    QCOMPARE(recorder.foundWith.first(), (SettingsMap{{"Port", "1"}, {"UsbDevicePath", "/dev/bus/usb/001/004"},
                                                      {"BaudRate", "115200"}, {"Model", "62"}}));
    QCOMPARE(searchLog().last(), "2 [ПОИСК] ККТ найдена на USB [/dev/bus/usb/001/004] (" + info + ")");
    QCOMPARE(SimWorld::openConnections(), 0);
}

void TestSearchRoutine::usbUnavailableGivesUpThePath()
{
    m_sim = std::make_unique<SimWorld>(world({"115200", "4800"}, {"61", "62"}, {}));
    // Code 4 ends the search of a USB path just as it does for a serial port. Two speeds and two
    // models would allow further probes, so a single recorded open proves that the path was
    // dropped.
    zorvsim_fail("libzorv_open", 4, "Устройство занято", 1, 1);
    SearchRoutine routine(0, usbRow("auto"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    QCOMPARE(callsOf("libzorv_open", m_sim->handleId()).size(), 1);
    QCOMPARE(searchLog(), (QStringList{"2 [ПОИСК] Поиск ККТ по USB [auto]...",
                                       "0 [ПОИСК] ККТ не найдена на USB [auto] (Устройство занято)"}));
    QCOMPARE(recorder.ofKind("failed"), QStringList{"failed 0 Устройство занято"});
}

void TestSearchRoutine::cancelStopsBeforeTheNextProbe_data()
{
    QTest::addColumn<SettingsMap>("row");
    QTest::addColumn<QString>("speedLine");
    QTest::newRow("serial port") << serialRow("/dev/ttyS0") << "Поиск ККТ на COM";
    QTest::newRow("USB") << usbRow("/dev/bus/usb/001/004") << "Поиск ККТ по USB";
}

// Stop is seen before each probe, so a stopped search is idle within one probe's time.
void TestSearchRoutine::cancelStopsBeforeTheNextProbe()
{
    QFETCH(SettingsMap, row);
    m_sim = std::make_unique<SimWorld>(world({"115200", "4800", "9600"}, {"61", "62", "63"}, {}));
    // The flag is shared between the test and the routine, so it stays valid whichever of them
    // lets go first, and being atomic it may be set from another thread during a search.
    const auto canceled = std::make_shared<std::atomic_bool>(false);
    SearchRoutine routine(0, row, QString(), canceled);
    Recorder recorder(routine);
    // Raised from within the first iteration signal. Three speeds and three models would make nine
    // probes; the one already begun still accounts for one open, and the next is not started.
    connect(&routine, &SearchRoutine::iteration, this, [canceled] { *canceled = true; });
    runRoutine(routine);

    QCOMPARE(recorder.iterationValues("Model"), QStringList{"61"});
    QCOMPARE(callsOf("libzorv_open", m_sim->handleId()).size(), 1);
    QFETCH(QString, speedLine);
    // One progress line means that the second speed was not even announced, so the stop is also
    // noticed on the way from one speed to the next.
    QCOMPARE(searchLog().filter(speedLine).size(), 1);
    QCOMPARE(recorder.events.last(), QStringLiteral("finished 0"));
    QCOMPARE(zorvsim_live_handles(), 1);
}

// Text that is not a number is the delicate case: a plain conversion turns "USB", an empty string
// or a missing key into 0, and 0 is the serial port. The routine has to tell a failed conversion
// from a real "0".
void TestSearchRoutine::unknownPortDoesNothing_data()
{
    QTest::addColumn<SettingsMap>("settings");
    QTest::newRow("port 3") << SettingsMap{{"Port", "3"}, {"ComFile", "/dev/ttyS0"}};
    QTest::newRow("empty port") << SettingsMap{{"Port", ""}};
    QTest::newRow("no port key") << SettingsMap{{"ComFile", "/dev/ttyS0"}};
    QTest::newRow("not a number") << SettingsMap{{"Port", "USB"}};
}

void TestSearchRoutine::unknownPortDoesNothing()
{
    QFETCH(SettingsMap, settings);
    // A device does sit on /dev/ttyS0. If the routine took one of the rows with that ComFile for a
    // serial channel, it would open the port and find it, so the checks below would fail.
    m_sim = std::make_unique<SimWorld>(world({"115200"}, {"61"}, {device(61, "ЗОРВ-Ф 01", serialChannel("/dev/ttyS0", 115200))}));
    SearchRoutine routine(3, settings, QString());
    Recorder recorder(routine);
    runRoutine(routine);

    // Even with nothing to search the routine sends both started and finished, so a caller that
    // counts running channels by these signals stays balanced.
    QCOMPARE(recorder.events, (QStringList{"started 3", "finished 3"}));
    QVERIFY(callsOf("libzorv_open", m_sim->handleId()).isEmpty());
    QVERIFY(searchLog().isEmpty());
    QCOMPARE(zorvsim_live_handles(), 1);
}

void TestSearchRoutine::listFailureStillEnds_data()
{
    QTest::addColumn<int>("failingCall");
    // The number says which call of libzorv_util_mapping is refused. The speeds are requested
    // first and the models second, so 1 hits the speed list and 2 the model list.
    QTest::newRow("speed list refused") << 1;
    QTest::newRow("model list refused") << 2;
}

void TestSearchRoutine::listFailureStillEnds()
{
    QFETCH(int, failingCall);
    m_sim = std::make_unique<SimWorld>(world({"115200"}, {"61"}, {device(61, "ЗОРВ-Ф 01", serialChannel("/dev/ttyS0", 115200))}));
    zorvsim_fail("libzorv_util_mapping", 5, "Список недоступен", failingCall, 1);
    SearchRoutine routine(0, serialRow("/dev/ttyS0"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    // Without either list there is nothing to probe, so no iteration appears although a device is
    // present. The text of a list failure carries its code in brackets, unlike the port failures,
    // whose message stands alone.
    QCOMPARE(recorder.events, (QStringList{"started 0", "failed 0 [5] Список недоступен", "finished 0"}));
    QCOMPARE(searchLog(), QStringList{"0 [ПОИСК] [5] Список недоступен"});
    // The routine's handle already exists when the lists are requested, so this early way out has
    // to destroy it too.
    QCOMPARE(callsOf("libzorv_destroy", m_sim->handleId()).size(), 1);
    QCOMPARE(zorvsim_live_handles(), 1);
}

// An empty list is no error: the driver answered, so no failed signal is sent. Both speeds are
// still walked through and logged, because the progress line is written per speed, before the
// models are looked at.
void TestSearchRoutine::emptyModelListProbesNothing()
{
    m_sim = std::make_unique<SimWorld>(world({"115200", "4800"}, {}, {}));
    SearchRoutine routine(0, serialRow("/dev/ttyS0"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    QCOMPARE(recorder.events, (QStringList{"started 0", "finished 0"}));
    QCOMPARE(searchLog(), (QStringList{"2 [ПОИСК] Поиск ККТ на COM/dev/ttyS0:115200...",
                                       "2 [ПОИСК] Поиск ККТ на COM/dev/ttyS0:4800..."}));
}

// Both rows make the first release call fail and let the second succeed. The log line tells which
// step was repeated: closing the connection or freeing the driver handle.
void TestSearchRoutine::failingReleaseIsLoggedAndRetried_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("line");
    QTest::newRow("close after the device answered")
        << "libzorv_close" << "0 [ПОИСК] Не удалось закрыть соединение с ККТ (Закрытие не удалось), повторяем";
    QTest::newRow("destroy of the routine's handle")
        << "libzorv_destroy" << "0 [ПОИСК] Не удалось освободить драйвер поиска (Закрытие не удалось), повторяем";
}

void TestSearchRoutine::failingReleaseIsLoggedAndRetried()
{
    QFETCH(QString, function);
    m_sim = std::make_unique<SimWorld>(
        world({"115200"}, {"61"}, {device(61, "ЗОРВ-Ф 01", serialChannel("/dev/ttyS0", 115200))}));
    zorvsim_fail(qPrintable(function), 9, "Закрытие не удалось", 1, 1);
    SearchRoutine routine(0, serialRow("/dev/ttyS0"), QString());
    Recorder recorder(routine);
    runRoutine(routine);

    // Trouble while releasing must not cost the result: the device is still reported, and just
    // once, even though the release took a second attempt.
    QCOMPARE(recorder.ofKind("found").size(), 1);
    QFETCH(QString, line);
    QCOMPARE(searchLog().filter(QStringLiteral("Не удалось")), QStringList{line});
    // Two calls are the failed one and its repetition. The open connections and live handles below
    // then show that the second attempt really released what the first one left.
    QCOMPARE(callsOf(function, m_sim->handleId()).size(), 2);
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(zorvsim_live_handles(), 1);
}

void TestSearchRoutine::searchGoesThroughTheRemoteServer()
{
    // The default world's server has a device on its COM3 at 115200.
    m_sim = std::make_unique<SimWorld>();
    SearchRoutine routine(0, serialRow("COM3"), QStringLiteral("192.0.2.10"));
    Recorder recorder(routine);
    runRoutine(routine);

    QCOMPARE(recorder.ofKind("found"), QStringList{"found 0 ЗОРВ-Ф 01, №0009876543, версия: 3.0.12, ФИСК."});
    const QStringList calls = callsOf(QString(), m_sim->handleId());
    // Makes sure the indexed reads below stay within the list. QVERIFY2 leaves the test on
    // failure, and the message shows the calls that were made.
    QVERIFY2(calls.size() > 3, qPrintable(calls.join('\n')));
    // The order counts: the server address is set and applied right after the first call on the
    // handle, ahead of what the probes set, so that the search itself already runs on the remote
    // side.
    QVERIFY2(calls.at(1).contains("libzorv_set_single_setting(\"RemoteServerAddr\", \"192.0.2.10\")"), qPrintable(calls.at(1)));
    QVERIFY2(calls.at(2).contains("libzorv_apply_single_settings("), qPrintable(calls.at(2)));
}

void TestSearchRoutine::tcpProbesEveryReply()
{
    if (netdevicePath().isEmpty())
        QFAIL("zorv10-netdevice is not built next to the tests");
    // The port numbers given as 0 are chosen at start and read back through udpPort() and
    // tcpPort(), so the test does not depend on a fixed port being free.
    NetDevice first({QStringLiteral("127.0.0.2"), 0, 0, QString(), QStringLiteral("Касса 1"), 1});
    QVERIFY(first.isReady());
    // A scan sends its requests to one UDP port, so the other devices must listen on the port the
    // first one got. This works on one machine because each has its own loopback address.
    NetDevice second({QStringLiteral("127.0.0.3"), first.udpPort(), 0, QString(), QString(), 1});
    QVERIFY(second.isReady());
    // Answers where no register listens on the port it names.
    NetDevice stray({QStringLiteral("127.0.0.4"), first.udpPort(), 0, QString(), QString(), 1});
    QVERIFY(stray.isReady());
    // Answers for another address than its own: never probed.
    NetDevice forger({QStringLiteral("127.0.0.5"), first.udpPort(), 0, QStringLiteral("127.0.0.3"), QString(), 1});
    QVERIFY(forger.isReady());

    m_sim = std::make_unique<SimWorld>(world({"115200"}, {"61", "62", "63"},
                                             {device(61, "ЗОРВ-Ф 01", tcpChannel("127.0.0.2", first.tcpPort())),
                                              device(63, "ЗОРВ-Ф 05", tcpChannel("127.0.0.3", second.tcpPort()))}));
    // Covers both kinds of target: three addresses listed under the interface lo and one address
    // given separately. The log shows them as two scan lines, the second without an interface
    // name.
    const NetworkScanTargets targets = loopbackTargets(
        {{QStringLiteral("lo"), {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.3")),
                                 QHostAddress(QStringLiteral("127.0.0.5"))}}},
        QHostAddress(QStringLiteral("127.0.0.4")), first.udpPort());
    // The function passed last supplies the scan targets, which keeps the search on loopback. The
    // null flag shows that a routine also runs without a means of cancelling it.
    SearchRoutine routine(5, {{"Port", "2"}}, QString(), nullptr, [targets] { return targets; });
    Recorder recorder(routine);
    runRoutine(routine);

    QCOMPARE(recorder.events.at(1), QStringLiteral("updated 5 Сканируем сеть..."));
    QCOMPARE(recorder.ofKind("found"), (QStringList{"found 5 ЗОРВ-Ф 01, №00077, версия: 3.0.1, ФИСК.",
                                                    "found 5 ЗОРВ-Ф 05, №00077, версия: 3.0.1, ФИСК."}));
    // The port comes from the device's reply, as the row itself held nothing but "Port". Unlike
    // serial and USB results there is no BaudRate, since speeds play no part in a TCP/IP search.
    QCOMPARE(recorder.foundWith.at(0), (SettingsMap{{"Port", "2"}, {"IPAddress", "127.0.0.2"},
                                                    {"IPPort", QString::number(first.tcpPort())}, {"Model", "61"}}));
    QCOMPARE(recorder.foundWith.at(1), (SettingsMap{{"Port", "2"}, {"IPAddress", "127.0.0.3"},
                                                    {"IPPort", QString::number(second.tcpPort())}, {"Model", "63"}}));
    QCOMPARE(settingValues("IPAddress", m_sim->handleId()),
             (QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.3", "127.0.0.4", "127.0.0.4", "127.0.0.4"}));
    // Each address is told once, and a found device's probe in full before its found.
    QCOMPARE(recorder.iterationValues("IPAddress"), (QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.4"}));
    QCOMPARE(recorder.iterationValues("Model"), (QStringList{"61", "61", "63", "61"}));

    const QStringList log = searchLog();
    QCOMPARE(log.filter("Сканируем сеть"), (QStringList{"2 [ПОИСК] Сканируем сеть lo (127.0.0.2,127.0.0.3,127.0.0.5)...",
                                                        "2 [ПОИСК] Сканируем сеть (127.0.0.4)..."}));
    QCOMPARE(log.filter("Получен ответ").size(), 3);
    QCOMPARE(log.filter("127.0.0.5"), (QStringList{"2 [ПОИСК] Сканируем сеть lo (127.0.0.2,127.0.0.3,127.0.0.5)...",
                                                   "0 [ПОИСК] Ответ на сканирование от 127.0.0.5 указывает другой адрес "
                                                   "(127.0.0.3): пропущен"}));
    QCOMPARE(log.filter("TCP/IP [127.0.0.4]"), (QStringList{"2 [ПОИСК] Проверяем ККТ по TCP/IP [127.0.0.4]...",
                                                            "0 [ПОИСК] ККТ не найдена по TCP/IP [127.0.0.4] (Нет связи с ККТ)",
                                                            "0 [ПОИСК] ККТ не найдена по TCP/IP [127.0.0.4] (Нет связи с ККТ)",
                                                            "0 [ПОИСК] ККТ не найдена по TCP/IP [127.0.0.4] (Нет связи с ККТ)"}));
    QVERIFY(log.contains("2 [ПОИСК] ККТ найдена по TCP/IP [127.0.0.3] (ЗОРВ-Ф 05, №00077, версия: 3.0.1, ФИСК.)"));
    QCOMPARE(SimWorld::openConnections(), 0);
}

void TestSearchRoutine::tcpCancelDuringScanProbesNothing()
{
    if (netdevicePath().isEmpty())
        QFAIL("zorv10-netdevice is not built next to the tests");
    NetDevice device({QStringLiteral("127.0.0.2"), 0, 0, QString(), QString(), 1});
    QVERIFY(device.isReady());
    m_sim = std::make_unique<SimWorld>(world({"115200"}, {"61"}, {}));
    const NetworkScanTargets targets = loopbackTargets({{QStringLiteral("lo"), {QHostAddress(QStringLiteral("127.0.0.2"))}}},
                                                       QHostAddress(QStringLiteral("127.0.0.5")), device.udpPort());
    const auto canceled = std::make_shared<std::atomic_bool>(false);
    SearchRoutine routine(0, {{"Port", "2"}}, QString(), canceled, [targets] { return targets; });
    Recorder recorder(routine);
    // The updated signal announces the scan, so the flag is raised while the scan is still getting
    // under way. The device is real and would reply, which means that the empty results below come
    // from the stop and not from silence.
    connect(&routine, &SearchRoutine::updated, this, [canceled] { *canceled = true; });
    runRoutine(routine);

    // The requests went out; the replies are not waited for, and nothing is probed.
    QCOMPARE(searchLog().filter("Сканируем сеть lo (127.0.0.2)").size(), 1);
    QVERIFY(recorder.iterations.isEmpty());
    QVERIFY(callsOf("libzorv_open", m_sim->handleId()).isEmpty());
    QCOMPARE(recorder.events.last(), QStringLiteral("finished 0"));
}

void TestSearchRoutine::routineIsDeletedOnItsOwnThread_data()
{
    QTest::addColumn<bool>("eventLoop"); // the GUI thread's loop runs, else only the way out's wait
    QTest::newRow("by the event loop") << true;
    QTest::newRow("by the wait of the way out") << false;
}

void TestSearchRoutine::routineIsDeletedOnItsOwnThread()
{
    QFETCH(bool, eventLoop);
    m_sim = std::make_unique<SimWorld>(world({"115200"}, {"61"}, {}));
    // Created on the heap and never deleted here, because startSearchRoutine takes over its
    // lifetime. The QPointer becomes null once the object is gone and so shows the deletion
    // without touching the object.
    auto *routine = new SearchRoutine(0, serialRow("/dev/ttyS0"), QString());
    QPointer<SearchRoutine> alive(routine);
    QThread *deletedOn = nullptr;
    bool finished = false;
    // The direct connection is essential: the lambda then runs on whichever thread destroys the
    // routine. An automatic connection would queue a signal from a pool thread to this one, and
    // the test would record this thread in either case.
    connect(routine, &QObject::destroyed, this, [&deletedOn] { deletedOn = QThread::currentThread(); },
            Qt::DirectConnection);
    connect(routine, &SearchRoutine::finished, this, [&finished] { finished = true; });
    startSearchRoutine(searchThreadPool(), routine);
    if (eventLoop) {
        QTRY_VERIFY(!alive);
        // Checked only where the event loop runs. The routine works on a pool thread, so its
        // finished signal is queued for this thread and needs event processing to be delivered.
        QVERIFY(finished); // its last signal came before it went
    } else {
        waitForSearchThreads();
        QVERIFY(!alive);
    }
    // If destroyed had never been seen the pointer would still be null, so this also confirms that
    // the deletion was observed.
    QCOMPARE(deletedOn, QThread::currentThread());
}

void TestSearchRoutine::logLinesAreWrittenOffTheGuiThreadInOrder()
{
    m_sim = std::make_unique<SimWorld>();
    zorvsim_clear_log();
    // Makes the simulator add the calling thread to the recorded calls. The gui text below has the
    // same form as that ending and is used to recognise writes made on this thread.
    zorvsim_set_trace_threads(1);
    const QString gui = QStringLiteral(" [thread %1]").arg(zorvsim_current_thread());
    // Told from the GUI thread and from a routine's thread by turns.
    const auto fromPool = [](const QString &text) {
        QThreadPool pool;
        pool.start([text] { logProgress(text); });
        pool.waitForDone();
    };
    logFailure(QStringLiteral("первая"));
    logProgress(QStringLiteral("вторая"));
    fromPool(QStringLiteral("третья"));
    logFailure(QStringLiteral("четвёртая"));
    fromPool(QStringLiteral("пятая"));
    // The lines told on this thread are written on the search's pool, so the log is complete only
    // after that has become idle.
    waitForSearchThreads();

    QCOMPARE(searchLog(), (QStringList{"0 [ПОИСК] первая", "2 [ПОИСК] вторая", "2 [ПОИСК] третья",
                                       "0 [ПОИСК] четвёртая", "2 [ПОИСК] пятая"}));
    const QStringList writes = callsOf(QStringLiteral("libzorv_log_write"), -1);
    QCOMPARE(writes.size(), 5);
    // The ending is compared together with its opening space and brackets, so thread 1 is not
    // mistaken for thread 11.
    for (const QString &line : writes)
        QVERIFY2(!line.endsWith(gui), qPrintable(line));
    zorvsim_set_trace_threads(0);
}

// Runs the tests with a plain core application, without a display. The main thread still plays the
// part of the GUI thread for the code under test.
QTEST_GUILESS_MAIN(TestSearchRoutine)
#include "tst_routine.moc"
