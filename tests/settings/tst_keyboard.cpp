// The properties dialog used with the keyboard alone and with a screen reader.
#include "SettingsDialogTest.h"
#include "support/AccessibilityWalk.h"
#include "support/HeardEvents.h"
#include "support/KeyPresses.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

using namespace SettingsDialogTest;
using namespace KeyPresses;

namespace {

const QString onTtyS0 =
    QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600, "ScriptsPath": "/opt/s"})");
const QString oneDevice = QStringLiteral(
    R"({"devices": [{"model": 61, "name": "ЗОРВ-Ф 01", "serial": "0001234567", "version": "3.0.12", "fiscal": true,
        "blocked": false, "drawer": true, "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600}}]})");

// The order in which Tab visits the fields, those that are hidden or disabled left out by Qt.
const QStringList readingOrder{
    "cmbModel", "leRemoteAddr", "spinRemoteConnectionTimeout", "cbAutoReconnect", "cmbPort", "cmbComFile",
    "cmbBaudrate", "cmbUsbDevicePath", "leIPAddress", "spinIPPort", "leMACAddress", "cmbOfdChannel",
    "cbUseDocumentsJournal", "leDocumentsJournalPath", "btnDocJournalPathOpenDialog", "leScriptsPath",
    "btnScriptsPathOpenDialog", "cbInvertCashDrawerStatus", "cbValidateMarksWithFnmOnly", "cbAutoMeasurementUnit",
    "cmbSilentReboot", "cmbMergeReceiptItems", "cbAutoTimeSync", "teAutoTimeSync", "cmbTimeZone",
    "cbUseCommodityNameForAdvance", "leResult", "pbtnPortsWithDvcSearch", "pbtnCheckConnection", "pbtnEcrParams",
    "pbtnAbout", "pbtnCancel", "pbtnOk"};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void opensOnTheFirstField();
    void tabFollowsTheReadingOrder();
    void mnemonicsMoveToTheirFields();
    void keys_data();
    void keys();
    void connectionCheckIsHeard();
    void everyControlHasAName();

private:
    // The dialog on the serial port world, lists in, its window active.
    bool open(OpenedDialog &d)
    {
        if (!d.waitForLists())
            return false;
        QApplication::setActiveWindow(d.dialog);
        return QTest::qWaitForWindowActive(d.dialog);
    }
};

void TestKeyboard::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestKeyboard::opensOnTheFirstField()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(open(d));
    QCOMPARE(focusName(), QStringLiteral("cmbModel"));
    QVERIFY(d.get<QPushButton>("pbtnOk")->isDefault());
    QCOMPARE(d.get<QScrollArea>("scrollArea")->focusPolicy(), Qt::NoFocus);
}

// Every field in turn, each scrolled into view as it is reached, and back round to the first.
void TestKeyboard::tabFollowsTheReadingOrder()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(open(d));
    QStringList expected;
    for (const QString &name : readingOrder) {
        QWidget *w = d.get<QWidget>(qPrintable(name));
        if (w->isVisible() && w->isEnabled())
            expected << name;
    }
    QVERIFY(expected.contains(QStringLiteral("btnScriptsPathOpenDialog")));
    auto *viewport = d.get<QScrollArea>("scrollArea")->viewport();
    QStringList visited{focusName()};
    QStringList outOfView;
    for (int i = 1; i <= expected.size(); ++i) {
        press(Qt::Key_Tab);
        visited << focusName();
        QWidget *focus = QApplication::focusWidget();
        if (viewport->isAncestorOf(focus)) {
            const QRect shown(focus->mapTo(viewport, QPoint(0, 0)), focus->size());
            if (!viewport->rect().contains(shown))
                outOfView << QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                 .arg(focusName()).arg(shown.x()).arg(shown.y()).arg(shown.width())
                                 .arg(shown.height()).arg(viewport->width()).arg(viewport->height());
        }
    }
    QCOMPARE(visited, expected + QStringList{expected.first()});
    QVERIFY2(outOfView.isEmpty(), qPrintable(outOfView.join(QStringLiteral("; "))));
    // Shift+Tab goes back the same way.
    press(Qt::Key_Backtab);
    QCOMPARE(focusName(), expected.last());
}

// Each label's Alt+letter puts the focus into the field it names; no letter is used twice.
void TestKeyboard::mnemonicsMoveToTheirFields()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, R"({"Port": 2, "UseDocumentsJournal": true, "AutoTimeSync": true})"));
    OpenedDialog d(sim);
    QVERIFY(open(d));
    QCOMPARE(AccessibilityWalk::repeatedMnemonics(d.dialog), QStringList());
    int pressed = 0;
    for (QLabel *label : d.dialog->findChildren<QLabel *>()) {
        QWidget *field = label->buddy();
        if (!label->isVisible() || !field || !field->isEnabled() || QKeySequence::mnemonic(label->text()).isEmpty())
            continue;
        d.get<QWidget>("pbtnAbout")->setFocus();
        pressMnemonic(label->text());
        QVERIFY2(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()), qPrintable(label->text()));
        ++pressed;
    }
    QVERIFY2(pressed >= 12, qPrintable(QString::number(pressed)));
}

void TestKeyboard::keys_data()
{
    QTest::addColumn<QString>("focus");       // where the keys are pressed
    QTest::addColumn<QString>("keys");        // typed text, then "|"-separated key names
    QTest::addColumn<int>("result");          // -1: the dialog is still open
    QTest::addColumn<QString>("scriptsPath"); // what the driver core holds afterwards
    QTest::addColumn<QString>("focusAfter");

    QTest::newRow("Enter in a field presses ОК") << "leScriptsPath" << "/opt/x|Return" << 1 << "/opt/x" << "";
    QTest::newRow("keypad Enter in a check box presses ОК") << "cbAutoReconnect" << "|Enter" << 1 << "/opt/s" << "";
    QTest::newRow("Enter on a focused button presses it, not ОК")
        << "pbtnCheckConnection" << "|Return" << -1 << "/opt/s" << "pbtnCheckConnection";
    QTest::newRow("Enter in Адрес ПК: finishes the address and stays")
        << "leRemoteAddr" << "|Return" << -1 << "/opt/s" << "leRemoteAddr";
    QTest::newRow("Enter in an open list picks the item")
        << "cmbModel" << "|F4|Down|Return" << -1 << "/opt/s" << "cmbModel";
    QTest::newRow("Escape leaves as Отмена does") << "leScriptsPath" << "/opt/x|Escape" << 0 << "/opt/s" << "";
}

void TestKeyboard::keys()
{
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(int, result);
    QFETCH(QString, scriptsPath);
    QFETCH(QString, focusAfter);
    SimWorld sim(oneDevice);
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(open(d));
    auto *model = d.get<QComboBox>("cmbModel");
    const int modelBefore = model->currentIndex();
    // A button had the focus before: ОК is the default again once a field has it.
    d.get<QWidget>("pbtnAbout")->setFocus(Qt::TabFocusReason);
    d.get<QWidget>(qPrintable(focus))->setFocus(Qt::TabFocusReason);

    const QStringList parts = keys.split(QLatin1Char('|'));
    if (!parts.first().isEmpty()) {
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), parts.first());
    }
    static const QMap<QString, Qt::Key> named{{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},
                                              {"Escape", Qt::Key_Escape}, {"F4", Qt::Key_F4},
                                              {"Down", Qt::Key_Down}};
    for (const QString &key : parts.mid(1)) {
        QWidget *target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                            : QApplication::focusWidget();
        QTest::keyClick(target ? target : QApplication::activePopupWidget(), named.value(key),
                        key == "Enter" ? Qt::KeypadModifier : Qt::NoModifier);
    }

    if (result < 0) {
        QVERIFY(d.dialog->isVisible());
        QCOMPARE(focusName(), focusAfter);
    } else {
        QTRY_VERIFY(!d.dialog->isVisible());
        QCOMPARE(d.dialog->result(), result);
    }
    QCOMPARE(heldSettings(sim).value(QStringLiteral("ScriptsPath")).toString(), scriptsPath);
    // The list took the item Enter picked; nothing else moved it.
    QCOMPARE(model->currentIndex(), focus == "cmbModel" ? modelBefore + 1 : modelBefore);
    // The button with the focus took Enter: the check ran.
    QCOMPARE(!sim.calls(QStringLiteral("libzorv_open")).isEmpty(), focus == "pbtnCheckConnection");
}

// The check started by its Alt+letter; its result line tells the screen reader what it shows.
void TestKeyboard::connectionCheckIsHeard()
{
    if (!HeardEvents::canListen())
        QSKIP("this Qt cannot switch accessibility on");
    SimWorld sim(oneDevice);
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(open(d));
    auto *result = d.get<QLineEdit>("leResult");
    const QString identity = QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.");
    HeardEvents heard;
    pressMnemonic(d.get<QPushButton>("pbtnCheckConnection")->text());
    // A button's Alt+letter clicks it as it is drawn pressed, a moment later.
    QTRY_COMPARE(result->text(), identity);

    QCOMPARE(sim.calls(QStringLiteral("libzorv_open")).size(), 1);
    QVERIFY(heard.textsFor(result).contains(identity));
    QVERIFY(d.dialog->isVisible());
}

// With every channel's fields shown in turn, a screen reader finds a name for each control;
// the combo boxes are named by their labels, not only by their current item.
void TestKeyboard::everyControlHasAName()
{
    for (const char *port : {"0", "1", "2", "3"}) {
        SimWorld sim;
        QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Port": %1})").arg(port)));
        OpenedDialog d(sim);
        QVERIFY(d.waitForLists());
        const QStringList unnamed = AccessibilityWalk::unnamedControls(d.dialog);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        QCOMPARE(AccessibilityWalk::spokenName(d.get<QWidget>("cmbModel")), QStringLiteral("Модель:"));
        QCOMPARE(AccessibilityWalk::spokenName(d.get<QWidget>("cmbBaudrate")), QStringLiteral("Скорость обмена"));
        QCOMPARE(AccessibilityWalk::spokenName(d.get<QWidget>("btnDocJournalPathOpenDialog")),
                 QStringLiteral("Выбрать каталог журнала документов"));
    }
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
