// The search window used with the keyboard alone and with a screen reader.
#include "SearchTestSupport.h"
#include "support/AccessibilityWalk.h"
#include "support/HeardEvents.h"
#include "support/KeyPresses.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include "search/SearchThreads.h"
#include "search/ZorvSearchDialog.h"

#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace SearchTest;
using namespace KeyPresses;

namespace {

// Two serial ports with a register on each, no USB; the TCP/IP row last.
const QString twoRegisters = QStringLiteral(R"({"lists": {
    "BaudRate": [{"key": "57600", "description": "57600"}],
    "AutoModels": [{"key": "62", "description": "62"}],
    "Port": [{"key": "0", "description": "0"}, {"key": "1", "description": "1"}, {"key": "2", "description": "2"}],
    "UsbDevicePath": [],
    "ExistedComFiles": [{"key": "/dev/ttyS0", "description": "COM3"}, {"key": "/dev/ttyS1", "description": "COM4"}]},
  "serialPorts": [{"name": "/dev/ttyS0", "state": "free"}, {"name": "/dev/ttyS1", "state": "free"}],
  "devices": [
    {"model": 62, "name": "ЗОРВ-Ф 02", "serial": "42", "version": "3.0", "fiscal": false,
     "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600}},
    {"model": 62, "name": "ЗОРВ-Ф 02", "serial": "43", "version": "3.0", "fiscal": false,
     "channel": {"port": 0, "comFile": "/dev/ttyS1", "baudRate": 57600}}]})");

QStringList checkedRows(QTableView *ports)
{
    QStringList rows;
    for (int row = 0; row < ports->model()->rowCount(); ++row) {
        const QModelIndex name = ports->model()->index(row, 0);
        if (name.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            rows << name.data().toString();
    }
    return rows;
}

} // namespace

class TestSearchKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnThePortTable();
    void tabLeavesTheTables();
    void searchAndPickByKeys_data();
    void searchAndPickByKeys();
    void escapeLeavesAsClosingDoes();
    void progressIsHeardAndEveryControlNamed();

private:
    // The dialog on the two registers, shown, active, the search kept to loopback.
    std::unique_ptr<ZorvSearchDialog> openDialog()
    {
        auto dialog = std::make_unique<ZorvSearchDialog>(SearchChannels::read(QString()), QString(), nullptr);
        dialog->setScanTargets(m_silent->source());
        dialog->show();
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog.get()))
            return nullptr;
        return dialog;
    }
    // Unticks the TCP/IP row (the last) with the keys, back on the first row after.
    void untickTcpIp(ZorvSearchDialog &d)
    {
        QTableView *ports = child<QTableView>(d, "twPorts");
        ports->setFocus();
        press(Qt::Key_End, Qt::ControlModifier);
        press(Qt::Key_Home);
        press(Qt::Key_Space);
        press(Qt::Key_Home, Qt::ControlModifier);
    }

    std::unique_ptr<SimWorld> m_sim;
    std::unique_ptr<SilentPort> m_silent;
};

void TestSearchKeyboard::init()
{
    m_silent = std::make_unique<SilentPort>();
    m_sim = std::make_unique<SimWorld>(twoRegisters);
}

void TestSearchKeyboard::cleanup()
{
    QVERIFY(searchThreadPool().waitForDone(20000));
    ModalDriver::clearActions();
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
    m_sim.reset();
}

void TestSearchKeyboard::opensOnThePortTable()
{
    auto d = openDialog();
    QVERIFY(d);
    QCOMPARE(focusName(), QStringLiteral("twPorts"));
    QVERIFY(child<QPushButton>(*d, "pbtnSearch")->isDefault());
    QVERIFY(!child<QPushButton>(*d, "pbtnOk")->isDefault());
}

// Tab goes through the port table, the buttons that can be pressed and the results, and round;
// the arrows move inside a table.
void TestSearchKeyboard::tabLeavesTheTables()
{
    auto d = openDialog();
    QVERIFY(d);
    QStringList visited{focusName()};
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        visited << focusName();
    }
    QCOMPARE(visited, (QStringList{"twPorts", "pbtnSearch", "pbtnCancel", "twResult"}));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("twPorts"));
    QTableView *ports = child<QTableView>(*d, "twPorts");
    const int row = ports->currentIndex().row();
    press(Qt::Key_Down);
    QCOMPARE(ports->currentIndex().row(), row + 1);
    QCOMPARE(focusName(), QStringLiteral("twPorts"));
    d->reject();
}

void TestSearchKeyboard::searchAndPickByKeys_data()
{
    QTest::addColumn<int>("row"); // the result row the arrows make current
    QTest::newRow("Tab to the results, Enter takes the first") << 0;
    QTest::newRow("Down, then Enter takes the second") << 1;
}

// Space unticks a row, Enter in the port table searches, Enter in the results takes the current
// one: the whole search without the mouse.
void TestSearchKeyboard::searchAndPickByKeys()
{
    QFETCH(int, row);
    auto d = openDialog();
    QVERIFY(d);
    untickTcpIp(*d);
    QCOMPARE(checkedRows(child<QTableView>(*d, "twPorts")), (QStringList{"COM3", "COM4"}));
    QCOMPARE(focusName(), QStringLiteral("twPorts"));

    press(Qt::Key_Return);
    QVERIFY(!child<QPushButton>(*d, "pbtnSearch")->isEnabled());
    QVERIFY(waitIdle(*d));
    QCOMPARE(child<QTableWidget>(*d, "twResult")->rowCount(), 2);
    // Both serial ports were searched.
    QVERIFY(!searchLog().filter(QStringLiteral("/dev/ttyS0")).isEmpty());
    QVERIFY(!searchLog().filter(QStringLiteral("/dev/ttyS1")).isEmpty());
    QVERIFY(d->isVisible());

    QTableWidget *found = child<QTableWidget>(*d, "twResult");
    found->setFocus(Qt::TabFocusReason);
    QVERIFY(child<QPushButton>(*d, "pbtnOk")->isDefault());
    for (int i = 0; i < row; ++i)
        press(Qt::Key_Down);
    // The registers answer in either order; the row's own text says which port it is.
    const QString shown = found->item(row, 0)->text();
    QVERIFY2(shown.startsWith(QLatin1String("COM")), qPrintable(shown));
    const QString comFile = shown.startsWith(QLatin1String("COM3")) ? QStringLiteral("/dev/ttyS0") : QStringLiteral("/dev/ttyS1");
    press(Qt::Key_Return);

    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(d->selectedSettings().value(QStringLiteral("ComFile")), comFile);
    QCOMPARE(d->selectedSettings().value(QStringLiteral("Port")), QStringLiteral("0"));
}

void TestSearchKeyboard::escapeLeavesAsClosingDoes()
{
    auto d = openDialog();
    QVERIFY(d);
    untickTcpIp(*d);
    press(Qt::Key_Return);
    QVERIFY(waitIdle(*d));
    child<QTableWidget>(*d, "twResult")->setFocus(Qt::TabFocusReason);
    QVERIFY(child<QPushButton>(*d, "pbtnOk")->isEnabled());
    press(Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
}

// Each row's progress reaches the screen reader as its cell's new text; with the results in,
// every control has a name and no Alt+letter is used twice.
void TestSearchKeyboard::progressIsHeardAndEveryControlNamed()
{
    auto d = openDialog();
    QVERIFY(d);
    untickTcpIp(*d);
    QTableView *ports = child<QTableView>(*d, "twPorts");
    const bool listening = HeardEvents::canListen();
    {
        std::unique_ptr<HeardEvents> heard;
        if (listening)
            heard = std::make_unique<HeardEvents>();
        press(Qt::Key_Return);
        QVERIFY(waitIdle(*d));
        if (heard) {
            const QString last = ports->model()->index(0, 1).data().toString();
            QVERIFY(!last.isEmpty());
            QVERIFY2(heard->textsFor(ports).contains(last), qPrintable(heard->textsFor(ports).join(" / ")));
        }
    }
    const QStringList unnamed = AccessibilityWalk::unnamedControls(d.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    QCOMPARE(AccessibilityWalk::repeatedMnemonics(d.get()), QStringList());
    QCOMPARE(AccessibilityWalk::spokenName(ports), QStringLiteral("Порты"));
    QCOMPARE(AccessibilityWalk::spokenName(child<QTableWidget>(*d, "twResult")), QStringLiteral("Найденные устройства"));
    d->reject();
    if (!listening)
        QSKIP("this Qt cannot switch accessibility on: the progress was not listened to");
}

QTEST_MAIN(TestSearchKeyboard)
#include "tst_search_keyboard.moc"
