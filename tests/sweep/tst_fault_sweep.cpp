// Every driver core function a user flow calls, made to fail always, at its first call only and
// from a later call on, in every flow: the flow ends, nothing is left open, the user is told, and
// a way out without ОК leaves the handle's settings as they were at opening.
#include "FlowRun.h"
#include "support/SimWorld.h"

#include <QtTest>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int FaultCode = 42;
const char FaultText[] = "Отказ ядра драйвера 4242";

// A device that answers, and values the form has no widget for: a way out that writes the
// form back instead of the opening text shows.
const wchar_t OpeningSettings[] =
    LR"({"Model": 62, "Port": 1, "UsbDevicePath": "auto", "Bits": 7, "StopBits": 2, "Parity": 1})";

// Functions of the trace that cannot be made to fail: setters, number getters, the code of the
// last failure and the version.
const QStringList &unfailable()
{
    static const QStringList names{"libzorv_set_param_int", "libzorv_set_param_bool", "libzorv_set_param_double",
                                   "libzorv_set_param_str", "libzorv_get_param_int", "libzorv_get_param_bool",
                                   "libzorv_get_param_double", "libzorv_error_code", "libzorv_get_version_string"};
    return names;
}

bool isAnyOf(const QString &function, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (function == QLatin1String(name))
            return true;
    }
    return false;
}

// Failures the user is rightly not told of, and why; nullptr for those that must be shown.
const char *silentBecause(const QString &function, Flow flow)
{
    if (function == QLatin1String("libzorv_log_write"))
        return "a failing log has nobody left to tell";
    if (function == QLatin1String("libzorv_error_description"))
        return "it only fails after another failure, which then shows with its code alone";
    if (function == QLatin1String("libzorv_get_param_str"))
        return "a text read that fails reads as an empty text";
    if (function == QLatin1String("libzorv_open_drawer"))
        return "the drawer only shows that the device answered";
    if (flow == Flow::Search
        && isAnyOf(function, {"libzorv_create", "libzorv_set_single_setting", "libzorv_apply_single_settings", "libzorv_close"}))
        return "the search does not examine how its probes are set up or closed: such a failure shows as a failed open";
    return nullptr;
}

// Whether a failure in this mode can still leave nothing open: a close or destroy that fails
// for ever (from whichever call on) cannot give back what it holds, and is then to be logged.
bool cannotGiveBack(const QString &function, int times)
{
    return times < 0 && isAnyOf(function, {"libzorv_close", "libzorv_destroy"});
}

QString functionOf(const QString &traceLine)
{
    static const QRegularExpression call(QStringLiteral("^\\d+ (\\w+)\\("));
    return call.match(traceLine).captured(1);
}

// How often each function that can fail was called.
QMap<QString, int> failableCalls(const QStringList &trace)
{
    QMap<QString, int> calls;
    for (const QString &line : trace) {
        const QString function = functionOf(line);
        if (!function.isEmpty() && !unfailable().contains(function))
            ++calls[function];
    }
    return calls;
}

bool failedOnce(const QStringList &trace, const QString &function)
{
    for (const QString &line : trace) {
        if (functionOf(line) == function && line.contains(QLatin1String(") -> -")))
            return true;
    }
    return false;
}

struct Clean {
    QMap<QString, int> calls;
    bool restored = false;
};

QString modeName(int from, int times)
{
    if (times == 1)
        return QStringLiteral("first");
    return from == 1 ? QStringLiteral("always") : QStringLiteral("from %1").arg(from);
}

} // namespace

class TestFaultSweep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void faultInFlow_data();
    void faultInFlow();

private:
    struct Run {
        FlowOutcome outcome;
        QStringList trace;
        QString log;
        bool restored = false;
        int openConnections = -1;
        int liveHandles = -1; // handles the flow made and did not give back
    };
    Run runFlow(const FlowInfo &flow, const QString &function = QString(), int from = 1, int times = -1);

    QTemporaryDir m_dir;
    QString m_importFile;
    std::unique_ptr<SearchTest::SilentPort> m_silent;
    QMap<Flow, Clean> m_clean;
    // function → flow → "mode: where shown" for the closing table
    QMap<QString, QMap<QString, QStringList>> m_table;
};

TestFaultSweep::Run TestFaultSweep::runFlow(const FlowInfo &flow, const QString &function, int from, int times)
{
    SimWorld world;
    // Handles that an earlier row could not destroy stay alive: count this flow's own.
    const int handlesBefore = zorvsim_live_handles();
    libzorv_set_settings(world.handle(), OpeningSettings);
    const QString opening = world.settingsJson();
    SimWorld::clearTrace();
    zorvsim_clear_log();
    if (!function.isEmpty())
        zorvsim_fail(function.toUtf8().constData(), FaultCode, FaultText, from, times);
    Run run;
    run.outcome = FlowRun(flow.flow, world.handle(), m_dir.path(), m_importFile, m_silent->source()).run();
    run.trace = SimWorld::trace();
    run.log = QString::fromUtf8(zorvsim_log());
    if (!function.isEmpty())
        zorvsim_fail(function.toUtf8().constData(), 0, "", 1, 0); // the checks read undisturbed
    run.restored = world.settingsJson() == opening;
    run.openConnections = zorvsim_open_connections();
    run.liveHandles = zorvsim_live_handles() - handlesBefore;
    return run;
}

void TestFaultSweep::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_silent = std::make_unique<SearchTest::SilentPort>();
    // A file for the device the flows reach (model 62), within every parameter's limits.
    m_importFile = m_dir.filePath(QStringLiteral("import.json"));
    QFile file(m_importFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"info": {"Model": 62}, "params": {"1": 7, "2": 4000, "3": 0, "5": 2}})");
    file.close();

    // Which functions each flow calls comes from its run without faults, which must be clean.
    for (const FlowInfo &flow : allFlows()) {
        const Run run = runFlow(flow);
        QVERIFY2(!run.outcome.hung, flow.name);
        QVERIFY2(run.outcome.unexpected.isEmpty(), qPrintable(run.outcome.unexpected.join(", ")));
        QVERIFY2(!run.outcome.results.join("|").contains(FaultText), flow.name);
        QCOMPARE(run.openConnections, 0);
        QCOMPARE(run.liveHandles, 0);
        m_clean[flow.flow] = {failableCalls(run.trace), run.restored};
        QVERIFY2(!m_clean[flow.flow].calls.isEmpty(), flow.name);
    }
}

void TestFaultSweep::cleanup()
{
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestFaultSweep::cleanupTestCase()
{
    // The outcome table: where each failure reached the user, per function, flow and mode.
    for (auto function = m_table.cbegin(); function != m_table.cend(); ++function) {
        for (auto flow = function->cbegin(); flow != function->cend(); ++flow)
            qInfo("%-32s %-28s %s", qPrintable(function.key()), qPrintable(flow.key()), qPrintable(flow->join("; ")));
    }
}

void TestFaultSweep::faultInFlow_data()
{
    QTest::addColumn<int>("flowIndex");
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("times");
    for (int f = 0; f < allFlows().size(); ++f) {
        const FlowInfo &flow = allFlows().at(f);
        const QMap<QString, int> &calls = m_clean.value(flow.flow).calls;
        for (auto call = calls.cbegin(); call != calls.cend(); ++call) {
            const QString row = call.key() + QStringLiteral(" / ") + QString::fromUtf8(flow.name) + QStringLiteral(" / ");
            QTest::newRow(qPrintable(row + "always")) << f << call.key() << 1 << -1;
            QTest::newRow(qPrintable(row + "first")) << f << call.key() << 1 << 1;
            // From the middle call on: what ran before it succeeded.
            if (call.value() > 1) {
                const int from = call.value() / 2 + 1;
                QTest::newRow(qPrintable(row + modeName(from, -1))) << f << call.key() << from << -1;
            }
        }
    }
}

void TestFaultSweep::faultInFlow()
{
    QFETCH(int, flowIndex);
    QFETCH(QString, function);
    QFETCH(int, from);
    QFETCH(int, times);
    const FlowInfo &flow = allFlows().at(flowIndex);
    const Run run = runFlow(flow, function, from, times);
    const FlowOutcome &outcome = run.outcome;

    QStringList where;
    if (outcome.results.join(QLatin1Char('\n')).contains(FaultText))
        where << QStringLiteral("leResult");
    if (outcome.boxes.join(QLatin1Char('\n')).contains(FaultText))
        where << QStringLiteral("box");
    if (run.log.contains(FaultText))
        where << QStringLiteral("log");
    if (outcome.unreadableRows > 0)
        where << QStringLiteral("rows");
    m_table[function][QString::fromUtf8(flow.name)]
        << modeName(from, times) + QStringLiteral(": ") + (where.isEmpty() ? QStringLiteral("-") : where.join(QLatin1Char('+')))
               + (run.restored ? QString() : QStringLiteral(" changed"));

    QVERIFY2(!outcome.hung, "the flow did not end by itself");
    QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected.join(QStringLiteral(", "))));
    QVERIFY2(failedOnce(run.trace, function), "the fault never fired: the flow took another way");

    if (cannotGiveBack(function, times)) {
        QVERIFY2(run.log.contains(FaultText), "a close or destroy that failed was not logged");
    } else {
        QVERIFY2(run.openConnections == 0 && run.liveHandles == 0,
                 qPrintable(QStringLiteral("left open: %1 connections, %2 handles").arg(run.openConnections).arg(run.liveHandles)));
    }

    if (!silentBecause(function, flow.flow)) {
        QVERIFY2(!where.isEmpty(), qPrintable(QStringLiteral("not shown; leResult: %1; boxes: %2")
                                                  .arg(outcome.results.join(" | "), outcome.boxes.join(" | "))));
    }

    // The driver core that refuses the write which would put the settings back leaves them
    // changed; that failure is shown like any other.
    const bool restoreRefused = function == QLatin1String("libzorv_set_settings") && from > 1;
    if (flow.leavesWithoutOk && !restoreRefused)
        QVERIFY2(run.restored, "the handle's settings differ from those at opening");
}

QTEST_MAIN(TestFaultSweep)
#include "tst_fault_sweep.moc"
