// A search window left by Escape during a probe: its routine still holds the serial port until
// that probe ends, and the host's handle opens the port only after it ("Проверка связи",
// "Параметры ККТ"), while the window goes on handling events with the busy cursor.
#include "SettingsDialogTest.h"

#include "search/SearchThreads.h"
#include "support/KeyPresses.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

using namespace SettingsDialogTest;

namespace {

const QString onTtyS0 = QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600})");
// The serial ports only, so that the search probes /dev/ttyS0 and nothing leaves the machine.
const QString serialOnly = QStringLiteral(R"({
    "lists": {"Port": [{"key": "0", "description": "COM-порт"}],
              "ExistedComFiles": [{"key": "/dev/ttyS0", "description": "ttyS0"}]}})");
// Two ports, so that a new search's round has a thread free for /dev/ttyS0 while the last
// search's routine still runs there.
const QString twoSerialPorts = QStringLiteral(R"({
    "lists": {"Port": [{"key": "0", "description": "COM-порт"}],
              "ExistedComFiles": [{"key": "/dev/ttyS0", "description": "ttyS0"},
                                  {"key": "/dev/ttyUSB0", "description": "ttyUSB0"}]}})");
// The device takes this long to answer its query, in the search's probe as in the host's call.
constexpr int slowQueryMs = 2000;

// In the search window: starts the search, and once its probe has the port open, presses Escape.
void escapeDuringProbe(QWidget *search)
{
    QTest::mouseClick(search->findChild<QPushButton *>(QStringLiteral("pbtnSearch")), Qt::LeftButton);
    if (!QTest::qWaitFor([] { return SimWorld::openConnections() == 1; }, 20000))
        qWarning("the search's probe did not open the port");
    KeyPresses::press(Qt::Key_Escape);
}

// The line of the trace at which a call of `function` by the handle with that id ended, or -1.
int traceLine(const QStringList &trace, int handleId, const char *function)
{
    const QString prefix = QStringLiteral("%1 %2(").arg(handleId).arg(QLatin1String(function));
    for (int i = 0; i < trace.size(); ++i) {
        if (trace[i].startsWith(prefix))
            return i;
    }
    return -1;
}

// The id of the first handle other than `except` that opened a connection, or 0.
int firstOtherOpener(const QStringList &trace, int except)
{
    for (const QString &line : trace) {
        const int id = line.section(QLatin1Char(' '), 0, 0).toInt();
        if (id != except && line.contains(QLatin1String(" libzorv_open() -> 0")))
            return id;
    }
    return 0;
}

} // namespace

class TestSearchLeftRunning : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void hostOpensThePortAfterTheProbe_data();
    void hostOpensThePortAfterTheProbe();
    void searchAgainFindsTheDevice();
};

void TestSearchLeftRunning::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestSearchLeftRunning::hostOpensThePortAfterTheProbe_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown"); // in leResult afterwards
    QTest::newRow("Проверка связи")
        << QStringLiteral("pbtnCheckConnection") << QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.");
    QTest::newRow("Параметры ККТ") << QStringLiteral("pbtnEcrParams") << QString();
}

void TestSearchLeftRunning::hostOpensThePortAfterTheProbe()
{
    QFETCH(QString, button);
    QFETCH(QString, shown);
    SimWorld sim(serialOnly);
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    zorvsim_set_delay("libzorv_query_data", slowQueryMs);

    ModalDriver::whenModal(escapeDuringProbe, 30000);
    QTest::mouseClick(d.get<QPushButton>("pbtnPortsWithDvcSearch"), Qt::LeftButton);
    QVERIFY(ModalDriver::allActionsRun());
    // Right after Escape the search's probe still has the port open.
    QCOMPARE(SimWorld::openConnections(), 1);
    QVERIFY(searchThreadPool().activeThreadCount() > 0);

    // What the window does while the press waits for the probe.
    bool pressing = false;
    int ticksWhileProbing = 0;
    int busyTicks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!pressing || searchThreadPool().activeThreadCount() == 0)
            return;
        ++ticksWhileProbing;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        busyTicks += cursor && cursor->shape() == Qt::BusyCursor ? 1 : 0;
    });
    watch.start(20);
    bool paramsShown = false;
    ModalDriver::whenModalNamed(QStringLiteral("ZorvParamsDialog"), [&paramsShown](QWidget *params) {
        paramsShown = true;
        ModalDriver::clickButton(QStringLiteral("pbtnClose"))(params);
    });

    pressing = true;
    QTest::mouseClick(d.get<QPushButton>(qPrintable(button)), Qt::LeftButton);
    pressing = false;

    QCOMPARE(zorvsim_held_port_refusals(), 0);
    QCOMPARE(d.get<QLineEdit>("leResult")->text(), shown);
    QCOMPARE(paramsShown, button == QLatin1String("pbtnEcrParams"));
    // The host's handle opened the port once, after the search's handle had closed it.
    const QStringList opens = sim.calls(QStringLiteral("libzorv_open"));
    QCOMPARE(opens.size(), 1);
    QVERIFY2(opens.first().endsWith(QLatin1String(" -> 0")), qPrintable(opens.first()));
    const QStringList trace = SimWorld::trace();
    const int searchHandle = firstOtherOpener(trace, sim.handleId()); // the routine's
    QVERIFY(searchHandle > 0);
    QVERIFY(traceLine(trace, searchHandle, "libzorv_close") >= 0);
    QVERIFY(traceLine(trace, searchHandle, "libzorv_close") < traceLine(trace, sim.handleId(), "libzorv_open"));
    QVERIFY(ticksWhileProbing > 0);
    QCOMPARE(busyTicks, ticksWhileProbing);
}

// A search started again right after Escape probes the port once the last one's probe has let go
// of it, and finds the device there.
void TestSearchLeftRunning::searchAgainFindsTheDevice()
{
    SimWorld sim(twoSerialPorts);
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    zorvsim_set_delay("libzorv_query_data", slowQueryMs);
    ModalDriver::whenModal(escapeDuringProbe, 30000);
    QTest::mouseClick(d.get<QPushButton>("pbtnPortsWithDvcSearch"), Qt::LeftButton);
    QVERIFY(ModalDriver::allActionsRun());
    QVERIFY(searchThreadPool().activeThreadCount() > 0);

    QStringList found;
    ModalDriver::whenModal([&found](QWidget *search) {
        auto *start = search->findChild<QPushButton *>(QStringLiteral("pbtnSearch"));
        QTest::mouseClick(start, Qt::LeftButton);
        if (!QTest::qWaitFor([start] { return start->isEnabled(); }, 20000))
            qWarning("the search did not end");
        const auto *table = search->findChild<QTableWidget *>(QStringLiteral("twResult"));
        for (int row = 0; row < table->rowCount(); ++row)
            found << table->item(row, 0)->text();
        KeyPresses::press(Qt::Key_Escape);
    }, 30000);
    QTest::mouseClick(d.get<QPushButton>("pbtnPortsWithDvcSearch"), Qt::LeftButton);
    QVERIFY(ModalDriver::allActionsRun());

    QCOMPARE(found, QStringList{QStringLiteral("ttyS0, 57600 бод")});
    QCOMPARE(zorvsim_held_port_refusals(), 0);
}

QTEST_MAIN(TestSearchLeftRunning)
#include "tst_search_left_running.moc"
