// The search dialog over the simulated driver core: the rows offered, the rounds, stopping,
// leaving, and the results handed back.
#include "SearchTestSupport.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include "driver/DriverException.h"
#include "driver/ThreadPool.h"
#include "search/SearchThreads.h"
#include "platform/QtCompat.h"
#include "search/ZorvSearchDialog.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QThreadPool>
#include <QRegularExpression>
#include <QSemaphore>
#include <QtConcurrent>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace SearchTest;
using SettingsMap = QMap<QString, QString>;

namespace {

// Builds a list in the shape the driver core hands out, one object with "key" and "description"
// per entry. The given order is kept, which lets a test offer rows unsorted and check the dialog's
// own order.
QJsonArray choices(const QList<QPair<QString, QString>> &entries)
{
    QJsonArray list;
    for (const auto &e : entries)
        list.append(QJsonObject{{"key", e.first}, {"description", e.second}});
    return list;
}

// For lists where the description is of no interest: each key doubles as its own description.
QJsonArray keys(const QStringList &keys)
{
    QList<QPair<QString, QString>> entries;
    for (const QString &k : keys)
        entries << qMakePair(k, k);
    return choices(entries);
}

// World text for SimWorld. The defaults matter to the probe counts below: three speeds times two
// models make six probes on a serial port where nothing answers. The serial ports are fixed to
// ttyS0 and ttyS1, so another path offered in ExistedComFiles is a port that does not exist.
QString world(const QJsonObject &lists, const QJsonArray &devices = {})
{
    QJsonObject all{{"BaudRate", keys({"4800", "57600", "115200"})},
                    {"AutoModels", keys({"61", "62"})},
                    {"Port", keys({"0", "1", "2"})},
                    {"UsbDevicePath", keys({"auto"})},
                    {"ExistedComFiles", choices({{"/dev/ttyS0", "ttyS0"}})}};
    // A list named by the caller replaces the default one whole, it is not merged: an empty array
    // for "UsbDevicePath" leaves no USB path at all.
    for (auto it = lists.begin(); it != lists.end(); ++it)
        all[it.key()] = it.value();
    const QJsonObject w{{"lists", all},
                        {"serialPorts", QJsonArray{QJsonObject{{"name", "/dev/ttyS0"}, {"state", "free"}},
                                                   QJsonObject{{"name", "/dev/ttyS1"}, {"state", "free"}}}},
                        {"devices", devices}};
    return QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact));
}

// Serial ports /dev/ttyS0 to ttyS<count - 1>, all free with nothing on them, and no other row.
QString freeSerialPorts(int count)
{
    QList<QPair<QString, QString>> coms;
    QJsonArray serialPorts;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("/dev/ttyS%1").arg(i);
        coms << qMakePair(name, QStringLiteral("ttyS%1").arg(i));
        serialPorts.append(QJsonObject{{"name", name}, {"state", "free"}});
    }
    // world() has no parameter for the serial ports and returns text, so the text is parsed back
    // and its "serialPorts" replaced. Port key "0" alone keeps the USB and TCP/IP rows out, which
    // makes the row count equal to `count`.
    QJsonObject w = QJsonDocument::fromJson(world({{"UsbDevicePath", QJsonArray()}, {"Port", keys({"0"})},
                                                   {"ExistedComFiles", choices(coms)}})
                                                .toUtf8())
                        .object();
    w["serialPorts"] = serialPorts;
    return QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact));
}

// Serial, version and the fiscal flag are the same for every device here. They are where the "№42,
// версия: 3.0, НЕФИСК." in the expected result texts comes from, so changing one means changing
// those texts too.
QJsonObject device(int model, const QString &name, const QJsonObject &channel)
{
    return QJsonObject{{"model", model}, {"name", name}, {"serial", "42"}, {"version", "3.0"}, {"fiscal", false},
                       {"channel", channel}};
}

QTableView *ports(QWidget &d) { return child<QTableView>(d, "twPorts"); }
QTableWidget *results(QWidget &d) { return child<QTableWidget>(d, "twResult"); }
QPushButton *button(QWidget &d, const char *name) { return child<QPushButton>(d, name); }

QStringList columnTexts(QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QStringList rowNames(QWidget &d) { return columnTexts(ports(d)->model(), 0); }
QStringList rowStatus(QWidget &d) { return columnTexts(ports(d)->model(), 1); }

// A missing row yields a marker text instead of an out-of-range index, so a failed comparison
// shows which name was not found. With equal names the first row counts.
QString status(QWidget &d, const QString &rowName)
{
    const int row = rowNames(d).indexOf(rowName);
    return row < 0 ? QStringLiteral("<no row %1>").arg(rowName) : rowStatus(d).at(row);
}

// As a click on the row's check box does.
void setChecked(QWidget &d, const QString &rowName, bool checked)
{
    QAbstractItemModel *model = ports(d)->model();
    const int row = rowNames(d).indexOf(rowName);
    // The macro leaves this helper alone on failure: the test is marked as failed, but the calling
    // test function goes on.
    QVERIFY2(row >= 0, qPrintable(rowName));
    QVERIFY(model->setData(model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

QStringList resultTexts(QWidget &d)
{
    QStringList texts;
    QTableWidget *table = results(d);
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, 0)->text() + QStringLiteral(" | ") + table->item(row, 1)->text();
    return texts;
}

// Polls through qWait so that the queued signals of the routines are delivered meanwhile. A status
// that comes and goes between two polls is missed, which is why the tests that wait for
// "Проверяем" slow down libzorv_open. The status is read once more after the loop, so the answer
// is right on a timeout too.
bool waitForStatus(QWidget &d, const QString &rowName, const QString &prefix, int timeoutMs = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (!status(d, rowName).startsWith(prefix) && waited.elapsed() < timeoutMs)
        QTest::qWait(5);
    return status(d, rowName).startsWith(prefix);
}

// For a dialog that leaves by itself later: the event loop has to keep running here, or the
// signals that let it close would not arrive.
bool waitHidden(QWidget &d, int timeoutMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (d.isVisible() && waited.elapsed() < timeoutMs)
        QTest::qWait(5);
    return !d.isVisible();
}

// Returns as soon as at least `count` rows are listed, while the search may still be running. That
// lets a test act in the middle of a search that has already found something.
bool waitForResults(QWidget &d, int count, int timeoutMs = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (results(d)->rowCount() < count && waited.elapsed() < timeoutMs)
        QTest::qWait(5);
    return results(d)->rowCount() >= count;
}

// visualItemRect() is given in viewport coordinates, so the click has to go to the viewport and
// not to the table itself.
void clickResult(QTableWidget *table, int row)
{
    const QRect rect = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

// A single click goes first, as in a user's double click, so the row is already current when the
// double click arrives.
void doubleClickResult(QTableWidget *table, int row)
{
    const QRect rect = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Each test builds its own SimWorld, since the world has to exist before SearchChannels::read()
// asks for the lists, and then drives the dialog through its named widgets. What the search did is
// judged from outside: by table texts, the driver trace without the world's own handle, and the
// counts of live handles and open connections. Work runs on pool threads, so a test waits for idle
// before it compares final results.
class TestSearchDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void rowsOffered_data();
    void rowsOffered();
    void listFailureLeavesTheReading();
    void warningFollowsTheTcpRow();
    void serialResultIsChosen_data();
    void serialResultIsChosen();
    void enterTakesTheCurrentResultOrSearches_data();
    void enterTakesTheCurrentResultOrSearches();
    void focusAfterASearch();
    void missingPortRowEndsNotFound();
    void tcpDeviceAnsweringTwiceIsListedOnce();
    void roundsRunInOrder();
    void stopInEachRoundEndsTheSearch_data();
    void stopInEachRoundEndsTheSearch();
    void cancelDuringSearchStopsThenCloses();
    void roundEndsWhenItsLastRoutineEnds();
    void givenUpPortsSayWhy_data();
    void givenUpPortsSayWhy();
    void portColumnsFitTheirTexts();
    void searchIsQuiet();
    void closingDuringSearchIsRefusedAndStops();
    void escapeDuringSearchStopsTheRoutines();
    void hostGlobalPoolIsLeftAlone();
    void stopAndEscapeWhileRoutinesEnd();
    void routineWaitingOnADeletedDialogGoesOn();
    void routinesQueuedBehindStopCallNothing();
    void bigRoundRunsAtOnceBesideOtherWork();

private:
    // Set by the test, dropped in cleanup(). Its handle is left out of the trace helpers and is
    // the one handle that remains when zorvsim_live_handles() is compared with 1.
    std::unique_ptr<SimWorld> m_sim;
    // Gives the network scan a loopback port that stays quiet, so that no test sends its discovery
    // request into a real network.
    std::unique_ptr<SilentPort> m_silent;
};

void TestSearchDialog::init()
{
    m_silent = std::make_unique<SilentPort>();
}

// Runs after failed tests as well. The pool is drained first and the simulator goes last, because
// routines still running call into it.
void TestSearchDialog::cleanup()
{
    // Routines of a dialog that was left keep their handles until they see the cancel.
    QVERIFY(searchThreadPool().waitForDone(20000));
    ModalDriver::clearActions();
    // A dialog or message box left open by one test would take the focus or the modal state of the
    // next one.
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
    m_sim.reset();
}

void TestSearchDialog::form()
{
    m_sim = std::make_unique<SimWorld>(world({}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("ZorvSearchDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск"));
    QCOMPARE(dialog.minimumSize(), QSize(756, 320));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(button(dialog, "pbtnSearch")->text(), QStringLiteral("&Поиск"));
    QCOMPARE(button(dialog, "pbtnStopSearch")->text(), QStringLiteral("&Остановить поиск"));
    QCOMPARE(button(dialog, "pbtnOk")->text(), QStringLiteral("&Выбрать"));
    QCOMPARE(button(dialog, "pbtnCancel")->text(), QStringLiteral("Отмена"));
    // The expected text ends with a space and the comparison is exact, so the space belongs to the
    // label.
    QCOMPARE(child<QLabel>(dialog, "lbWarning")->text(),
             QStringLiteral("Поиску по TCP/IP может мешать включенный межсетевой экран. Поиск по Wi-Fi недоступен "));
    QCOMPARE(results(dialog)->columnCount(), 2);
    QCOMPARE(results(dialog)->horizontalHeaderItem(0)->text(), QStringLiteral("Порт"));
    QCOMPARE(results(dialog)->horizontalHeaderItem(1)->text(), QStringLiteral("Информация"));
    // The port column fits its names, and is never narrower than 200 pixels.
    QVERIFY(ports(dialog)->columnWidth(0) >= 200);
    QVERIFY(ports(dialog)->columnWidth(0) > QFontMetrics(ports(dialog)->font()).horizontalAdvance("USB (автоматически)"));
    QVERIFY(ports(dialog)->verticalHeader()->isHidden());
    QVERIFY(results(dialog)->verticalHeader()->isHidden());
    // Idle buttons.
    QVERIFY(button(dialog, "pbtnSearch")->isEnabled());
    QVERIFY(!button(dialog, "pbtnStopSearch")->isEnabled());
    QVERIFY(!button(dialog, "pbtnOk")->isEnabled());
    QVERIFY(button(dialog, "pbtnCancel")->isEnabled());
    // Qt looks types up by name, for queued connections among others. "MPSettings" therefore has
    // to be registered, and as another name of the plain string map, not as a type of its own.
    QVERIFY(platform::metaTypeIdOfName("MPSettings") != QMetaType::UnknownType);
    QCOMPARE(platform::metaTypeIdOfName("MPSettings"), qMetaTypeId<SettingsMap>());
    QVERIFY(dialog.selectedSettings().isEmpty());
}

// An empty world text selects the simulator's default world, and an empty remote address means the
// local machine. "names" is the full list of rows in order, "warning" tells whether the firewall
// label is shown.
void TestSearchDialog::rowsOffered_data()
{
    QTest::addColumn<QString>("worldJson");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("warning");

    // The lists are unsorted on purpose. The expected rows put "auto" first under a fixed name
    // whatever its description, then the USB paths from the highest key down (002/007 before
    // 001/004), then the serial ports from the lowest key up.
    const QJsonObject several{{"UsbDevicePath", choices({{"/dev/bus/usb/001/004", "ЗОРВ-Ф 1-4"}, {"auto", "Авто"},
                                                         {"/dev/bus/usb/002/007", "ЗОРВ-Ф 2-7"}})},
                              {"ExistedComFiles", choices({{"/dev/ttyS1", "ttyS1"}, {"/dev/ttyS0", "ttyS0"}})}};
    QTest::newRow("local: USB, serial ports, TCP/IP last")
        << world(several) << ""
        << QStringList{"USB (автоматически)", "ЗОРВ-Ф 2-7", "ЗОРВ-Ф 1-4", "ttyS0", "ttyS1", "TCP/IP"} << true;
    QTest::newRow("USB keys auto, b, a") << world({{"UsbDevicePath", choices({{"a", "A"}, {"auto", "x"}, {"b", "B"}})}})
                                         << "" << QStringList{"USB (автоматически)", "B", "A", "ttyS0", "TCP/IP"} << true;
    // The USB paths are still in this world's lists; the missing port kind alone has to remove
    // their rows.
    QTest::newRow("no key 1: no USB rows") << world({{"Port", keys({"0", "2"})}}) << ""
                                           << QStringList{"ttyS0", "TCP/IP"} << true;
    QTest::newRow("no key 2: no TCP/IP row") << world({{"Port", keys({"0", "1", "3"})}}) << ""
                                             << QStringList{"USB (автоматически)", "ttyS0"} << false;
    // The default world's server has its own serial ports.
    QTest::newRow("remote server: no TCP/IP row") << QString() << "192.0.2.10"
                                                  << QStringList{"USB (автоматически)", "ЗОРВ-Ф (шина 002, устройство 007)",
                                                                 "ЗОРВ-Ф (шина 001, устройство 004)", "COM1", "COM3"}
                                                  << false;
}

void TestSearchDialog::rowsOffered()
{
    QFETCH(QString, worldJson);
    QFETCH(QString, remote);
    m_sim = std::make_unique<SimWorld>(worldJson);
    ZorvSearchDialog dialog(SearchChannels::read(remote), remote, nullptr);

    QTEST(rowNames(dialog), "names");
    // isHidden() is asked because the dialog is not shown here: isVisible() is false for every
    // child of a window that is not on screen.
    QTEST(!child<QLabel>(dialog, "lbWarning")->isHidden(), "warning");
    // The lists were read through a handle of the search's own, for the machine searched,
    // and that handle is gone.
    const QStringList calls = callsOf(QString(), m_sim->handleId());
    // More than two calls means that something was read between the setup and the destroy, and it
    // makes index 1 valid. The address has to be the second call, before any list is asked for, or
    // the lists would describe the wrong machine. For a local search the value is an empty string.
    QVERIFY(calls.size() > 2);
    QVERIFY2(calls.at(1).contains(QStringLiteral("libzorv_set_single_setting(\"RemoteServerAddr\", \"%1\")").arg(remote)),
             qPrintable(calls.at(1)));
    QVERIFY(calls.last().contains("libzorv_destroy("));
    QCOMPARE(zorvsim_live_handles(), 1);
    QVERIFY(m_sim->calls().isEmpty());
}

void TestSearchDialog::listFailureLeavesTheReading()
{
    m_sim = std::make_unique<SimWorld>(world({}));
    zorvsim_fail("libzorv_util_mapping", 5, "Список недоступен", 3, 1);
    // Stays empty if read() throws nothing, so the comparison below catches a swallowed error as
    // well as a wrong text.
    QString message;
    try {
        SearchChannels::read(QString());
    } catch (const DriverException &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, QStringLiteral("[5] Список недоступен"));
    // The handle that read() opened has to be destroyed on the exception path too; what is left is
    // the world's own.
    QCOMPARE(zorvsim_live_handles(), 1);
}

void TestSearchDialog::warningFollowsTheTcpRow()
{
    m_sim = std::make_unique<SimWorld>(world({}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    QLabel *warning = child<QLabel>(dialog, "lbWarning");
    QVERIFY(!warning->isHidden());
    // The warning starts shown because the TCP/IP row starts checked. The changes to other rows
    // that follow must leave it as it is; checking TCP/IP again brings it back.
    setChecked(dialog, "TCP/IP", false);
    QVERIFY(warning->isHidden());
    setChecked(dialog, "ttyS0", true);
    setChecked(dialog, "USB (автоматически)", false);
    QVERIFY(warning->isHidden());
    setChecked(dialog, "TCP/IP", true);
    QVERIFY(!warning->isHidden());
}

// Three ways to end the dialog after a device was found, each with the dialog result and whether
// the settings survive it.
void TestSearchDialog::serialResultIsChosen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Выбрать after a click") << "ok" << int(QDialog::Accepted) << true;
    QTest::newRow("double click") << "double" << int(QDialog::Accepted) << true;
    QTest::newRow("Отмена after a click empties the choice") << "cancel" << int(QDialog::Rejected) << false;
}

void TestSearchDialog::serialResultIsChosen()
{
    // The device sits at the second of three speeds, so the search has to get past 4800 to find
    // it, and the result has to name 57600. The rows are shown as COM3 and COM4 while the keys are
    // /dev/ttyS0 and /dev/ttyS1, which keeps shown name and stored path apart.
    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", QJsonArray()}, {"ExistedComFiles", choices({{"/dev/ttyS0", "COM3"}, {"/dev/ttyS1", "COM4"}})}},
              {device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 0}, {"comFile", "/dev/ttyS0"}, {"baudRate", 57600}})}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    setChecked(dialog, "TCP/IP", false);
    // Watches the port model through the whole search and reports inconsistent signals or indexes
    // as test failures.
    QAbstractItemModelTester tester(ports(dialog)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    button(dialog, "pbtnSearch")->click();
    // No events are processed between the click and these checks, so the buttons and tables have
    // to switch inside the click itself. Otherwise a second click could start another search.
    QVERIFY(!button(dialog, "pbtnSearch")->isEnabled());
    QVERIFY(button(dialog, "pbtnStopSearch")->isEnabled());
    QVERIFY(button(dialog, "pbtnCancel")->isEnabled());
    QVERIFY(!ports(dialog)->isEnabled());
    QVERIFY(!results(dialog)->isEnabled());
    QVERIFY(waitIdle(dialog));
    QVERIFY(!button(dialog, "pbtnStopSearch")->isEnabled());

    QCOMPARE(resultTexts(dialog), QStringList{"COM3, 57600 бод | ЗОРВ-Ф 02, №42, версия: 3.0, НЕФИСК."});
    // ttyS1 exists but nothing answers on it. The TCP/IP row was unchecked, so it is not searched
    // and its status stays empty.
    QCOMPARE(rowStatus(dialog), (QStringList{"Найдено!", "Не найдено!", ""}));
    QVERIFY(!(results(dialog)->item(0, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(results(dialog)->item(0, 1)->flags() & Qt::ItemIsEditable));
    // A found device is not chosen by itself: "Выбрать" stays off until a result row is picked.
    QVERIFY(!button(dialog, "pbtnOk")->isEnabled());

    // The settings carry the port's path, not the "COM3" shown in the table, together with the
    // speed and model that answered.
    const SettingsMap expected{{"Port", "0"}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", "57600"}, {"Model", "62"}};
    QFETCH(QString, how);
    if (how == "double") {
        doubleClickResult(results(dialog), 0);
    } else {
        clickResult(results(dialog), 0);
        QVERIFY(button(dialog, "pbtnOk")->isEnabled());
        QCOMPARE(dialog.selectedSettings(), expected);
        button(dialog, how == "ok" ? "pbtnOk" : "pbtnCancel")->click();
    }
    QVERIFY(!dialog.isVisible());
    QTEST(dialog.result(), "result");
    QFETCH(bool, chosen);
    // In the cancel case the click had already filled the settings, as checked above, and leaving
    // has to empty them again.
    QCOMPARE(dialog.selectedSettings(), chosen ? expected : SettingsMap());
}

void TestSearchDialog::enterTakesTheCurrentResultOrSearches_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("Return on a clicked result row") << "twResult" << int(Qt::Key_Return);
    QTest::newRow("Enter on a clicked result row") << "twResult" << int(Qt::Key_Enter);
    QTest::newRow("Return in the port table") << "twPorts" << int(Qt::Key_Return);
}

// Enter takes the result row made current; with none current it searches again.
void TestSearchDialog::enterTakesTheCurrentResultOrSearches()
{
    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", QJsonArray()}, {"ExistedComFiles", choices({{"/dev/ttyS0", "COM3"}})}},
              {device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 0}, {"comFile", "/dev/ttyS0"}, {"baudRate", 57600}})}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    setChecked(dialog, "TCP/IP", false);
    dialog.show();
    dialog.activateWindow();
    // Key focus needs an active window: without this wait the hasFocus() check below could fail
    // for reasons outside the dialog.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitIdle(dialog));
    const QStringList found{"COM3, 57600 бод | ЗОРВ-Ф 02, №42, версия: 3.0, НЕФИСК."};
    QCOMPARE(resultTexts(dialog), found);

    QFETCH(QString, focus);
    QWidget *target = child<QWidget>(dialog, qPrintable(focus));
    if (focus == "twResult")
        clickResult(results(dialog), 0);
    target->setFocus();
    QVERIFY(target->hasFocus());
    // The number of opens before the key press tells the two outcomes apart: it has to stay the
    // same when Enter takes a result and grow when Enter starts a new search.
    const int opens = callsOf("libzorv_open", m_sim->handleId()).size();
    QFETCH(int, key);
    QTest::keyClick(target, Qt::Key(key));

    if (focus == "twResult") {
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedSettings().value(QStringLiteral("ComFile")), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(callsOf("libzorv_open", m_sim->handleId()).size(), opens);
        return;
    }
    // Checked before events are processed again, so the key press itself must have started the
    // search.
    QVERIFY(!isIdle(dialog));
    QVERIFY(waitIdle(dialog));
    QVERIFY(dialog.isVisible());
    // The same single line as after the first search: the new search starts from an empty table
    // instead of adding to the old one.
    QCOMPARE(resultTexts(dialog), found);
    QVERIFY(callsOf("libzorv_open", m_sim->handleId()).size() > opens);
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

// The Stop button loses its focus when a search ends: it goes back to "Поиск", so that a
// second press searches again instead of leaving through "Отмена".
void TestSearchDialog::focusAfterASearch()
{
    // No device is in this world, so both searches run through all their probes and give the count
    // at the end.
    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", QJsonArray()}, {"ExistedComFiles", choices({{"/dev/ttyS0", "COM3"}})}}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    setChecked(dialog, "TCP/IP", false);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    button(dialog, "pbtnSearch")->setFocus();
    for (int search = 0; search < 2; ++search) {
        // The key goes to whichever widget has the focus, not to a named button. The second pass
        // works only if the first search handed the focus back to "Поиск".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!isIdle(dialog));
        // Starting a search disables the button that was pressed, so the focus moves on to the
        // Stop button.
        QCOMPARE(QApplication::focusWidget(), button(dialog, "pbtnStopSearch"));
        QVERIFY(waitIdle(dialog));
        QCOMPARE(QApplication::focusWidget(), button(dialog, "pbtnSearch"));
    }
    QVERIFY(dialog.isVisible());
    // Two searches, three speeds, two models on one serial port: twelve opens. A press that left
    // the dialog instead of searching would show up here as six.
    QCOMPARE(callsOf("libzorv_open", m_sim->handleId()).size(), 2 * 3 * 2);
    dialog.close();
}

void TestSearchDialog::missingPortRowEndsNotFound()
{
    // /dev/ttyS7 is offered in the list but is not among the world's serial ports. With "Port" cut
    // down to "0" there is no TCP/IP row either, so the dialog can search without scan targets.
    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", QJsonArray()}, {"Port", keys({"0"})}, {"ExistedComFiles", choices({{"/dev/ttyS7", "COM7"}})}}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitIdle(dialog));

    QCOMPARE(rowStatus(dialog), QStringList{"Не найдено! (Порт /dev/ttyS7 не существует)"});
    QVERIFY(resultTexts(dialog).isEmpty());
    // One open instead of six: a port that does not exist is given up after its first probe, since
    // other speeds and models cannot change that.
    QCOMPARE(callsOf("libzorv_open", m_sim->handleId()).size(), 1);
    QCOMPARE(searchLog().filter("0 [ПОИСК]"), QStringList{"0 [ПОИСК] ККТ не найдена на COM/dev/ttyS7 (Порт /dev/ttyS7 не существует)"});
}

void TestSearchDialog::tcpDeviceAnsweringTwiceIsListedOnce()
{
    // A missing emulator fails the test instead of skipping it, so a build without it does not
    // pass unnoticed.
    if (netdevicePath().isEmpty())
        QFAIL("zorv10-netdevice is not built next to the tests");
    // The first device takes any free discovery port and answers each request twice. The second
    // must use the same port on another address, because a scan has one port for all its targets;
    // hence it starts after the first one is ready.
    NetDevice twice({QStringLiteral("127.0.0.2"), 0, 0, QString(), QString(), 2});
    QVERIFY(twice.isReady());
    NetDevice other({QStringLiteral("127.0.0.3"), twice.udpPort(), 0, QString(), QString(), 1});
    QVERIFY(other.isReady());
    // The emulators choose their own TCP ports, so the world can be written only after both are
    // up.
    m_sim = std::make_unique<SimWorld>(
        world({{"Port", keys({"2"})}},
              {device(61, "ЗОРВ-Ф 01", QJsonObject{{"port", 2}, {"ipAddress", "127.0.0.2"}, {"ipPort", twice.tcpPort()}}),
               device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 2}, {"ipAddress", "127.0.0.3"}, {"ipPort", other.tcpPort()}})}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    // The address used in place of the limited broadcast belongs to neither device, so their
    // answers come from requests sent to their own addresses.
    const NetworkScanTargets targets = loopbackTargets(
        {{QStringLiteral("lo"), {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.3"))}}},
        QHostAddress(QStringLiteral("127.0.0.4")), twice.udpPort());
    dialog.setScanTargets([targets] { return targets; });
    QAbstractItemModelTester tester(ports(dialog)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QString a = QStringLiteral("TCP/IP (127.0.0.2:%1) | ЗОРВ-Ф 01, №42, версия: 3.0, НЕФИСК.").arg(twice.tcpPort());
    const QString b = QStringLiteral("TCP/IP (127.0.0.3:%1) | ЗОРВ-Ф 02, №42, версия: 3.0, НЕФИСК.").arg(other.tcpPort());
    for (int search = 0; search < 2; ++search) {
        // A new search starts the table and the addresses seen afresh.
        button(dialog, "pbtnSearch")->click();
        QVERIFY(waitIdle(dialog));
        QCOMPARE(resultTexts(dialog), (QStringList{a, b}));
        QCOMPARE(rowStatus(dialog), QStringList{"Найдено!"});
    }
    // The second answer of the first device is not probed again; the second search found it again.
    QCOMPARE(searchLog().filter("ККТ найдена по TCP/IP [127.0.0.2]").size(), 2);

    clickResult(results(dialog), 1);
    // The second row is clicked so that a choice that took the first result by mistake would show.
    // The port in the settings is the one the emulator accepts connections on, not the discovery
    // port.
    QCOMPARE(dialog.selectedSettings(), (SettingsMap{{"Port", "2"}, {"IPAddress", "127.0.0.3"},
                                                      {"IPPort", QString::number(other.tcpPort())}, {"Model", "62"}}));
    dialog.close();
}

void TestSearchDialog::roundsRunInOrder()
{
    // Four channels in three rounds: the automatic USB row, one USB path, and two serial ports
    // that share the last round.
    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", choices({{"auto", "Авто"}, {"/dev/bus/usb/001/004", "1-4"}})},
               {"ExistedComFiles", choices({{"/dev/ttyS0", "ttyS0"}, {"/dev/ttyS1", "ttyS1"}})}}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    setChecked(dialog, "TCP/IP", false);
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitIdle(dialog));

    // Probe targets in trace order: the automatic USB row, then the other USB rows, then the
    // serial ports, each round after the previous one has ended.
    QStringList targets;
    // Captures the value of either channel key, so USB and serial probes end up in one list in the
    // order they were made.
    const QRegularExpression channel(QStringLiteral("set_single_setting\\(\"(?:UsbDevicePath|ComFile)\", \"([^\"]*)\"\\)"));
    for (const QString &line : callsOf("libzorv_set_single_setting", m_sim->handleId())) {
        const QRegularExpressionMatch match = channel.match(line);
        if (match.hasMatch())
            targets << match.captured(1);
    }
    // Four channels with three speeds and two models each: 24 probes. The count also shows that
    // each probe sets its channel once, which the index comparison below builds on.
    QCOMPARE(targets.size(), 4 * 3 * 2);
    const int lastAuto = targets.lastIndexOf("auto");
    const int firstUsbPath = targets.indexOf("/dev/bus/usb/001/004");
    const int lastUsbPath = targets.lastIndexOf("/dev/bus/usb/001/004");
    // The two serial ports are probed side by side, so either may come first. The order is checked
    // between rounds, not inside one.
    const int firstSerial = std::min(targets.indexOf("/dev/ttyS0"), targets.indexOf("/dev/ttyS1"));
    QVERIFY2(lastAuto < firstUsbPath && lastUsbPath < firstSerial, qPrintable(targets.join(' ')));
    QCOMPARE(rowStatus(dialog), (QStringList{"Не найдено!", "Не найдено!", "Не найдено!", "Не найдено!", ""}));
}

// Each row names the table row whose status shows that the wanted round is under way, and the
// beginning of that status. "round" then decides which probes may have happened.
void TestSearchDialog::stopInEachRoundEndsTheSearch_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QString>("statusPrefix");
    QTest::addColumn<int>("round");
    // Round 0: the automatic USB device is found while the network scan still listens.
    QTest::newRow("round 0") << "TCP/IP" << "Сканируем сеть" << 0;
    QTest::newRow("round 1") << "1-4" << "Проверяем" << 1;
    QTest::newRow("round 2") << "ttyS0" << "Проверяем" << 2;
}

// Stop ends the whole search: no later round starts, and what was found stays listed.
void TestSearchDialog::stopInEachRoundEndsTheSearch()
{
    // Six speeds and two models give twelve probes per channel. Together with the slowed opens
    // this leaves time to press Stop while a round is still going.
    m_sim = std::make_unique<SimWorld>(
        world({{"BaudRate", keys({"4800", "9600", "19200", "38400", "57600", "115200"})},
               {"UsbDevicePath", choices({{"auto", "Авто"}, {"/dev/bus/usb/001/004", "1-4"}})}},
              {device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 1}, {"usbDevicePath", "auto"}})}));
    zorvsim_set_delay("libzorv_open", 100);
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    QFETCH(int, round);
    // The network scan keeps round 0 going only where Stop is to land in it.
    setChecked(dialog, "TCP/IP", round == 0);
    button(dialog, "pbtnSearch")->click();
    // The device on the automatic USB row is found in round 0, so every case has a result listed
    // before Stop is pressed.
    QVERIFY(waitForResults(dialog, 1));
    QFETCH(QString, stopAt);
    QFETCH(QString, statusPrefix);
    QVERIFY(waitForStatus(dialog, stopAt, statusPrefix));
    button(dialog, "pbtnStopSearch")->click();
    QVERIFY(waitIdle(dialog));

    const QStringList usb = settingValues("UsbDevicePath", m_sim->handleId());
    const int pathProbes = usb.count("/dev/bus/usb/001/004");
    const int serialProbes = settingValues("ComFile", m_sim->handleId()).size();
    const int full = 6 * 2;
    // In round 0 the USB path must not have been tried at all, in round 1 it is cut off between 1
    // and 11 probes, and in round 2 all twelve are done. The serial port follows the same rule one
    // round later.
    QVERIFY2(round == 0 ? pathProbes == 0 : round == 1 ? pathProbes > 0 && pathProbes < full : pathProbes == full,
             qPrintable(usb.join(' ')));
    QVERIFY2(round < 2 ? serialProbes == 0 : serialProbes > 0 && serialProbes < full, qPrintable(QString::number(serialProbes)));
    QCOMPARE(resultTexts(dialog), QStringList{"USB (автоматически) | ЗОРВ-Ф 02, №42, версия: 3.0, НЕФИСК."});
    QCOMPARE(status(dialog, "USB (автоматически)"), QStringLiteral("Найдено!"));
    // A row whose round never started keeps an empty status; the serial row that was stopped in
    // the middle of its probes reads as not found.
    QCOMPARE(status(dialog, "ttyS0"), round < 2 ? QString() : QStringLiteral("Не найдено!"));
    QVERIFY(!button(dialog, "pbtnStopSearch")->isEnabled());

    // The results stay usable, and a new search runs every round again.
    clickResult(results(dialog), 0);
    QCOMPARE(dialog.selectedSettings().value("UsbDevicePath"), QStringLiteral("auto"));
    zorvsim_set_delay("libzorv_open", 0);
    // Clearing the trace makes the next count belong to the second search alone. Serial ports come
    // in the last round, so twelve probes there show that the stop did not carry over.
    zorvsim_clear_trace();
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitIdle(dialog));
    QCOMPARE(settingValues("ComFile", m_sim->handleId()).size(), full);
    QCOMPARE(resultTexts(dialog).size(), 1);
}

// "Отмена" during a search stops it and leaves once the probes in flight have returned:
// nothing of the search is left running behind the caller.
void TestSearchDialog::cancelDuringSearchStopsThenCloses()
{
    // With six speeds and two models the USB path would take twelve slow probes, so the cancel
    // lands well before that round is over.
    m_sim = std::make_unique<SimWorld>(world({{"BaudRate", keys({"4800", "9600", "19200", "38400", "57600", "115200"})},
                                              {"UsbDevicePath", choices({{"auto", "Авто"}, {"/dev/bus/usb/001/004", "1-4"}})}},
                                             {device(61, "ЗОРВ-Ф 01", QJsonObject{{"port", 1}, {"usbDevicePath", "auto"}})}));
    zorvsim_set_delay("libzorv_open", 100);
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    setChecked(dialog, "TCP/IP", false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitForResults(dialog, 1));
    // Picks the result while the search still runs; whatever this click selects, the settings have
    // to be empty after "Отмена".
    clickResult(results(dialog), 0);
    QVERIFY(waitForStatus(dialog, "1-4", "Проверяем"));
    QVERIFY(button(dialog, "pbtnCancel")->isEnabled());
    button(dialog, "pbtnCancel")->click();

    // The click does not hide the dialog at once: it goes when the probes in flight have returned,
    // and their signals need the event loop.
    QVERIFY(waitHidden(dialog));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.selectedSettings().isEmpty());
    // Checked right after the dialog has gone, without waiting for the pool: by then the routines
    // must have given back their handles and connections.
    QCOMPARE(zorvsim_live_handles(), 1);
    QCOMPARE(SimWorld::openConnections(), 0);
    // Fewer than twelve probes on the path means that the round was cut short, and no serial probe
    // means that the next one did not start.
    QVERIFY(settingValues("UsbDevicePath", m_sim->handleId()).count("/dev/bus/usb/001/004") < 6 * 2);
    QVERIFY(settingValues("ComFile", m_sim->handleId()).isEmpty());
}

// The round's last finished starts the next round at once: only queued signals are delivered
// here, no timer ever fires, and the search still runs to its end.
void TestSearchDialog::roundEndsWhenItsLastRoutineEnds()
{
    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", choices({{"auto", "Авто"}, {"/dev/bus/usb/001/004", "1-4"}})},
               {"ExistedComFiles", choices({{"/dev/ttyS0", "ttyS0"}, {"/dev/ttyS1", "ttyS1"}})}}));
    zorvsim_set_delay("libzorv_open", 5);
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    setChecked(dialog, "TCP/IP", false);
    button(dialog, "pbtnSearch")->click();

    QStringList seen;
    // One pass per round: wait until the pool is empty, then deliver the posted events. If a
    // round's end were noticed by a timer, the next round would not start and the dialog would not
    // be idle after three passes.
    for (int round = 0; round < 3 && !isIdle(dialog); ++round) {
        QVERIFY(searchThreadPool().waitForDone(20000));
        QCoreApplication::sendPostedEvents();
        seen << rowStatus(dialog).join(QLatin1Char('/'));
    }
    QVERIFY2(isIdle(dialog), qPrintable(seen.join(" | ")));
    // Five rows joined by "/": automatic USB, USB path, two serial ports, TCP/IP. Each snapshot
    // adds the rows of one more round, 1, then 2, then 4; the unchecked TCP/IP row stays empty.
    QCOMPARE(seen, (QStringList{"Не найдено!////", "Не найдено!/Не найдено!///",
                                "Не найдено!/Не найдено!/Не найдено!/Не найдено!/"}));
}

// "failing" names a driver function that is made to fail with the given code and description.
// Where it is empty, the state of the port in the world decides the outcome. The reason appears in
// brackets, except for code 2, where silence is the ordinary answer and gets no explanation.
void TestSearchDialog::givenUpPortsSayWhy_data()
{
    QTest::addColumn<QString>("comFile");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("status");
    QTest::newRow("code 4: the driver core's description")
        << "/dev/ttyS0" << "libzorv_open" << 4 << "Порт занят другой программой"
        << "Не найдено! (Порт занят другой программой)";
    QTest::newRow("code 3: a port that is gone") << "/dev/ttyS7" << "" << 0 << "" << "Не найдено! (Порт /dev/ttyS7 не существует)";
    QTest::newRow("code 4 of the world: a busy port") << "/dev/ttyS1" << "" << 0 << "" << "Не найдено! (Порт /dev/ttyS1 занят)";
    QTest::newRow("code 2: nothing answered") << "/dev/ttyS0" << "libzorv_open" << 2 << "Нет связи с ККТ" << "Не найдено!";
    // The routine's own failure ends its channel, shown and logged, and the search goes on to its end.
    QTest::newRow("the routine's lists refused") << "/dev/ttyS2" << "libzorv_util_mapping" << 5 << "Список недоступен"
                                                 << "Не найдено! ([5] Список недоступен)";
    QTest::newRow("device found") << "/dev/ttyS2" << "" << 0 << "" << "Найдено!";
}

void TestSearchDialog::givenUpPortsSayWhy()
{
    QFETCH(QString, comFile);
    // A single row named "COM" whatever the path behind it, so every case reads its status by the
    // same name. The device is on /dev/ttyS2.
    QJsonObject w = QJsonDocument::fromJson(world({{"UsbDevicePath", QJsonArray()},
                                                   {"Port", keys({"0"})},
                                                   {"ExistedComFiles", choices({{comFile, "COM"}})}},
                                                  {device(61, "ЗОРВ-Ф 01", QJsonObject{{"port", 0}, {"comFile", "/dev/ttyS2"}})})
                                                .toUtf8())
                        .object();
    // The three ports stand for free and silent, busy, and free with the device. /dev/ttyS7 is
    // left out, which makes it the port that is gone.
    w["serialPorts"] = QJsonArray{QJsonObject{{"name", "/dev/ttyS0"}, {"state", "free"}},
                                  QJsonObject{{"name", "/dev/ttyS1"}, {"state", "busy"}},
                                  QJsonObject{{"name", "/dev/ttyS2"}, {"state", "free"}}};
    m_sim = std::make_unique<SimWorld>(QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact)));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    QFETCH(QString, failing);
    QFETCH(int, code);
    QFETCH(QString, description);
    // The failure is set after the dialog has its lists. Set earlier, a failing
    // libzorv_util_mapping would already make SearchChannels::read() throw, and no routine would
    // run.
    if (!failing.isEmpty())
        zorvsim_fail(qPrintable(failing), code, description.toUtf8().constData(), 1, -1);
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitIdle(dialog));
    QTEST(status(dialog, "COM"), "status");
    QVERIFY(button(dialog, "pbtnSearch")->isEnabled());
    // The whole log is compared, not a filtered part: the failure is written once, and no line
    // about an ordinary "not found" joins it.
    if (failing == QLatin1String("libzorv_util_mapping"))
        QCOMPARE(searchLog(), QStringList{"0 [ПОИСК] [5] Список недоступен"});
}

void TestSearchDialog::portColumnsFitTheirTexts()
{
    const QString longName = QStringLiteral("ЗОРВ-Ф (шина 002, устройство 007, порт 3, интерфейс 1)");
    // Port kind "1" alone leaves just the USB rows, so the network scan plays no part here.
    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", choices({{"/dev/bus/usb/002/007", longName}})}, {"Port", keys({"1"})}},
              {device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 1}, {"usbDevicePath", "/dev/bus/usb/002/007"}})}));
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QFontMetrics metrics(ports(dialog)->font());
    QVERIFY(ports(dialog)->columnWidth(0) > metrics.horizontalAdvance(longName));
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitIdle(dialog));
    QCOMPARE(resultTexts(dialog).size(), 1);
    // The results table is empty at first, so its port column has to grow when the result with the
    // long name is added.
    QVERIFY(results(dialog)->columnWidth(0) > metrics.horizontalAdvance(longName));
    dialog.close();
}

// Nothing of ours or of Qt's is printed during a search, the network scan included.
void TestSearchDialog::searchIsQuiet()
{
    m_sim = std::make_unique<SimWorld>(world({}, {device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 1}, {"usbDevicePath", "auto"}})}));
    // Created before the dialog and still installed after it is gone, so messages from its
    // construction and destruction count too.
    const QtMessages messages;
    {
        ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
        dialog.setScanTargets(m_silent->source());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        button(dialog, "pbtnSearch")->click();
        QVERIFY(waitIdle(dialog));
        QCOMPARE(resultTexts(dialog).size(), 1);
        // Shows that the scan really ran against the silent port: an unchecked row would have an
        // empty status, and the test would prove less.
        QCOMPARE(status(dialog, "TCP/IP"), QStringLiteral("Не найдено!"));
        dialog.close();
    }
    // Waits for routines that outlive the dialog, because a message printed by one of them would
    // otherwise come after the comparison.
    QVERIFY(searchThreadPool().waitForDone(20000));
    QCOMPARE(messages.seen(), QStringList());
    // The lack of answers is reported, but to the driver core's log instead of Qt's message
    // handler.
    QVERIFY(searchLog().contains("0 [ПОИСК] Нет ответов из сети"));
}

void TestSearchDialog::closingDuringSearchIsRefusedAndStops()
{
    m_sim = std::make_unique<SimWorld>(world({{"BaudRate", keys({"4800", "9600", "19200", "38400", "57600", "115200"})}}));
    zorvsim_set_delay("libzorv_open", 100);
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(m_silent->source());
    setChecked(dialog, "TCP/IP", false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitForStatus(dialog, "USB (автоматически)", "Проверяем"));

    // A refused close is still a request: it returns false and leaves the window open, but it
    // stops the search, which is what the wait for idle below relies on.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    QVERIFY(waitIdle(dialog));
    // Stopped, and no later round started.
    QVERIFY(settingValues("UsbDevicePath", m_sim->handleId()).size() < 6 * 2);
    QVERIFY(settingValues("ComFile", m_sim->handleId()).isEmpty());
    QCOMPARE(status(dialog, "ttyS0"), QString());
    QVERIFY(dialog.isVisible());

    // With no search running the same call closes the dialog, and it counts as a rejection.
    QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestSearchDialog::escapeDuringSearchStopsTheRoutines()
{
    m_sim = std::make_unique<SimWorld>(world({{"BaudRate", keys({"4800", "9600", "19200", "38400", "57600", "115200"})}}));
    zorvsim_set_delay("libzorv_open", 100);
    {
        ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
        dialog.setScanTargets(m_silent->source());
        setChecked(dialog, "TCP/IP", false);
        button(dialog, "pbtnSearch")->click();
        QVERIFY(waitForStatus(dialog, "USB (автоматически)", "Проверяем"));
        // Has to be set up before exec(), which does not return until the dialog is left. The key
        // is pressed once the dialog is modal, with the search already running.
        ModalDriver::whenModal(ModalDriver::pressEscape());
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialog.selectedSettings().isEmpty());
    }
    // The routine left behind sees the cancel before its next probe.
    QVERIFY(searchThreadPool().waitForDone(10000));
    QVERIFY(settingValues("UsbDevicePath", m_sim->handleId()).size() < 6 * 2);
    QVERIFY(settingValues("ComFile", m_sim->handleId()).isEmpty());
    // The dialog is destroyed by now, so the routine must have released its handle without help
    // from it.
    QCOMPARE(zorvsim_live_handles(), 1);
}

namespace {

// Host work that holds a thread of the global pool until it is let go.
class HostWork : public QRunnable
{
public:
    HostWork(QSemaphore &started, QSemaphore &release) : m_started(started), m_release(release) {}
    void run() override
    {
        // Tells the test that this thread is now taken; run() then blocks until the test releases
        // it.
        m_started.release();
        m_release.acquire();
    }

private:
    // References to semaphores of the test function, which must therefore wait for the work to end
    // before it returns.
    QSemaphore &m_started;
    QSemaphore &m_release;
};

} // namespace

// A host whose global pool is full of its own long work: the search runs on the library's own
// pool all the same, and the host's limit stays its own.
void TestSearchDialog::hostGlobalPoolIsLeftAlone()
{
    QThreadPool *global = QThreadPool::globalInstance();
    // The limit belongs to the whole process, so the old value is kept and put back at the end for
    // the tests that follow.
    const int before = global->maxThreadCount();
    global->setMaxThreadCount(2);
    QSemaphore started;
    QSemaphore release;
    for (int i = 0; i < 2; ++i)
        global->start(new HostWork(started, release));
    // Waits until both threads are really held. Otherwise the search could start while the global
    // pool still had one free, and the test would show nothing.
    QVERIFY(started.tryAcquire(2, 10000));

    m_sim = std::make_unique<SimWorld>(
        world({{"UsbDevicePath", choices({{"auto", "Авто"}, {"/dev/bus/usb/001/004", "1-4"}})},
               {"ExistedComFiles", choices({{"/dev/ttyS0", "ttyS0"}, {"/dev/ttyS1", "ttyS1"}})}},
              {device(62, "ЗОРВ-Ф 02", QJsonObject{{"port", 1}, {"usbDevicePath", "auto"}})}));
    {
        ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
        dialog.setScanTargets(m_silent->source());
        button(dialog, "pbtnSearch")->click();
        // The host's work still holds both of its threads while the whole search runs.
        QVERIFY(waitIdle(dialog));
        // Both threads are still held by the host's work, so the search finished without a thread
        // of this pool.
        QCOMPARE(global->activeThreadCount(), 2);
        QCOMPARE(resultTexts(dialog).size(), 1);
        // Five rows were searched and the automatic USB one was found. The other four, network
        // scan included, must have run to their end.
        QCOMPARE(rowStatus(dialog).count("Не найдено!"), 4);
        QCOMPARE(global->maxThreadCount(), 2);
    }
    // The work must be let go before waitForDone(), which would otherwise run into its timeout.
    release.release(2);
    QVERIFY(global->waitForDone(10000));
    QCOMPARE(global->maxThreadCount(), 2);
    global->setMaxThreadCount(before);
}

// Many quick rows whose routines end while Stop is pressed again and again, then Escape in the
// middle of a round with the dialog deleted at once: nothing crashes, nothing is left alive.
void TestSearchDialog::stopAndEscapeWhileRoutinesEnd()
{
    constexpr int Rows = 400;
    QList<QPair<QString, QString>> coms;
    QJsonArray serialPorts;
    QJsonArray devices;
    for (int i = 0; i < Rows; ++i) {
        const QString name = QStringLiteral("/dev/ttyS%1").arg(i);
        coms << qMakePair(name, QStringLiteral("ttyS%1").arg(i));
        // A quarter free (every probe tried), a quarter busy, the rest gone; a device now and then.
        if (i % 4 < 2)
            serialPorts.append(QJsonObject{{"name", name}, {"state", i % 4 == 0 ? "free" : "busy"}});
        // Every fortieth row makes ten devices. 40 is a multiple of 4, so each sits on a free
        // port, and at 4800, the first speed in the list.
        if (i % 40 == 0)
            devices.append(device(61, "ЗОРВ-Ф 01", QJsonObject{{"port", 0}, {"comFile", name}, {"baudRate", 4800}}));
    }
    QJsonObject w = QJsonDocument::fromJson(world({{"UsbDevicePath", QJsonArray()}, {"Port", keys({"0"})},
                                                   {"ExistedComFiles", choices(coms)}},
                                                  devices)
                                                .toUtf8())
                        .object();
    w["serialPorts"] = serialPorts;
    m_sim = std::make_unique<SimWorld>(QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact)));

    int clicks = 0;
    {
        ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
        // Confirms that there are only serial rows: all 400 belong to one round, so Stop meets
        // routines that are running, ending and still queued.
        QCOMPARE(rowNames(dialog).size(), Rows);
        for (int search = 0; search < 10; ++search) {
            button(dialog, "pbtnSearch")->click();
            ++clicks;
            // Stop lands at a different point of the round each time, and again while it ends.
            for (int i = 0; i < search * 3; ++i)
                QCoreApplication::processEvents();
            // Stop is pressed again while the search is already stopping. The limit of 20 presses
            // keeps the loop finite, and waitIdle() covers the rest.
            for (int press = 0; press < 20 && !isIdle(dialog); ++press) {
                button(dialog, "pbtnStopSearch")->click();
                ++clicks;
                QCoreApplication::processEvents();
            }
            QVERIFY(waitIdle(dialog));
            // Checked after every search, so a leak shows at the pass that caused it and not as a
            // sum at the end.
            QCOMPARE(zorvsim_live_handles(), 1);
            QCOMPARE(SimWorld::openConnections(), 0);
        }
    }

    // A small delay keeps the round from finishing during the event passes below, so that Escape
    // still meets a running search.
    zorvsim_set_delay("libzorv_open", 2);
    for (int escape = 0; escape < 3; ++escape) {
        // On the heap, so that it can be deleted right after exec() returns, while routines may
        // still be at work.
        auto *dialog = new ZorvSearchDialog(SearchChannels::read(QString()), QString(), nullptr);
        button(*dialog, "pbtnSearch")->click();
        ++clicks;
        for (int i = 0; i < escape * 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!isIdle(*dialog));
        ModalDriver::whenModal(ModalDriver::pressEscape());
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        ++clicks;
        delete dialog;
        QVERIFY(searchThreadPool().waitForDone(20000));
        // Delivers what the routines posted before they ended: with the dialog deleted, none of it
        // may reach the dead object.
        QCoreApplication::processEvents();
        QCOMPARE(zorvsim_live_handles(), 1);
        QCOMPARE(SimWorld::openConnections(), 0);
    }
    qInfo("stress: %d rows, %d clicks and key presses", Rows, clicks);
}

// A routine that found a device waits until the dialog has recorded it; a dialog deleted in the
// meantime, without ever running its event loop again, lets it go on and give everything back.
void TestSearchDialog::routineWaitingOnADeletedDialogGoesOn()
{
    // Port kind "1" alone leaves a single USB routine, so the log line and the close counted below
    // can come from no other one.
    m_sim = std::make_unique<SimWorld>(world({{"Port", keys({"1"})}},
                                             {device(61, "ЗОРВ-Ф 01", QJsonObject{{"port", 1}, {"usbDevicePath", "auto"}})}));
    auto dialog = std::make_unique<ZorvSearchDialog>(SearchChannels::read(QString()), QString(), nullptr);
    button(*dialog, "pbtnSearch")->click();
    QElapsedTimer waited;
    waited.start();
    // Waits with msleep() and not with qWait(): a running event loop would let the dialog record
    // the device and release the routine, and the state under test would be gone.
    while (!searchLog().contains("2 [ПОИСК] ККТ найдена на USB [auto] (ЗОРВ-Ф 01, №42, версия: 3.0, НЕФИСК.)")
           && waited.elapsed() < 10000)
        QThread::msleep(5);
    QVERIFY(!searchLog().filter("ККТ найдена").isEmpty());
    dialog.reset();

    QVERIFY(searchThreadPool().waitForDone(10000));
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(zorvsim_live_handles(), 1);
    // The connection to the found device is closed exactly once, by the routine that was left
    // alone.
    QCOMPARE(callsOf("libzorv_close", m_sim->handleId()).size(), 1);
}

// Routines of a round larger than the pool wait for a thread; once Stop is pressed they end
// without a single driver call, so the search is idle when the probes in flight return.
void TestSearchDialog::routinesQueuedBehindStopCallNothing()
{
    m_sim = std::make_unique<SimWorld>(freeSerialPorts(3));
    zorvsim_set_delay("libzorv_open", 100);
    // One thread: the rows after the first wait in the pool's queue.
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    // Must come before the search starts, so that the first row takes the only thread and the
    // other two have to queue.
    dialog.setThreadLimit(1);
    button(dialog, "pbtnSearch")->click();
    QVERIFY(waitForStatus(dialog, "ttyS0", "Проверяем"));
    button(dialog, "pbtnStopSearch")->click();
    QVERIFY(waitIdle(dialog));
    QVERIFY(searchThreadPool().waitForDone(20000));

    // The row that ran has searched; the rows that Stop reached first say so.
    QCOMPARE(rowStatus(dialog), (QStringList{"Не найдено!", "Остановлено", "Остановлено"}));
    // The dialog's own handle and the first row's routine, nobody else.
    QCOMPARE(settingValues("RemoteServerAddr", m_sim->handleId()).size(), 2);
    // The first row may have tried more than one speed or model before it saw the stop, so
    // repeated paths are folded into one.
    QStringList probed = settingValues("ComFile", m_sim->handleId());
    probed.removeDuplicates();
    QCOMPARE(probed, QStringList{"/dev/ttyS0"});
    QCOMPARE(zorvsim_live_handles(), 1);
    QCOMPARE(SimWorld::openConnections(), 0);
}

// A round of more rows than the library's shared pool has threads runs all of them at once, on
// threads of the search's own, and other work of the library starts meanwhile.
void TestSearchDialog::bigRoundRunsAtOnceBesideOtherWork()
{
    // Tied to the pool constant so that the round stays larger than the shared pool when its size
    // changes. On that pool the last six rows would have to wait.
    constexpr int Rows = kLibraryPoolThreads + 6;
    m_sim = std::make_unique<SimWorld>(freeSerialPorts(Rows));
    // Every row tries 3 speeds with 2 models: a chain of six probes that nothing answers.
    zorvsim_set_delay("libzorv_open", 150);
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    button(dialog, "pbtnSearch")->click();

    // True only while every row is being probed at the same moment. Rows waiting for a thread
    // would not show "Проверяем" yet, so this is the proof that none is queued.
    const auto allProbing = [&] {
        const QStringList statuses = rowStatus(dialog);
        return std::all_of(statuses.begin(), statuses.end(),
                           [](const QString &s) { return s.startsWith(QStringLiteral("Проверяем")); });
    };
    QElapsedTimer waited;
    waited.start();
    // Also ends when the search goes idle, since the state can no longer come up then; the check
    // below fails at once with the statuses in its message.
    while (!allProbing() && !isIdle(dialog) && waited.elapsed() < 20000)
        QTest::qWait(5);
    QVERIFY2(allProbing(), qPrintable(rowStatus(dialog).join(" | ")));
    bool otherWorkRan = false;
    QFuture<void> other = QtConcurrent::run(&libraryThreadPool(), [&otherWorkRan] { otherWorkRan = true; });
    // Gives up when the search ends, so work that got its thread only after the search does not
    // count as having run beside it.
    while (!other.isFinished() && !isIdle(dialog))
        QTest::qWait(5);
    QVERIFY(other.isFinished());
    QVERIFY(otherWorkRan);
    // The search must still be going here, or the other work would have had the library to itself.
    QVERIFY(!isIdle(dialog));

    QVERIFY(waitIdle(dialog));
    QCOMPARE(rowStatus(dialog).count("Не найдено!"), Rows);
    // Each row made its full six probes: running all of them at once dropped none.
    QCOMPARE(callsOf("libzorv_open", m_sim->handleId()).size(), Rows * 3 * 2);
}

// The dialog needs a QApplication, which this main creates, unlike the guiless one used for tests
// without widgets.
QTEST_MAIN(TestSearchDialog)
#include "tst_dialog.moc"
