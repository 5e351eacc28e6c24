// What a text value's mask and validator let through, typed into the parameters dialog as a user
// types it and read from an imported file: a number typed with the mask's own literals stays as
// typed, a refused value says why beside its editor, and patterns mean what QRegExp reads them as.
#include "ParamsDialogTest.h"
#include "params/ParamAcceptance.h"
#include "support/HeardEvents.h"
#include "support/KeyPresses.h"

#include <json/value.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace KeyPresses;
using dialogtest::deviceValue;
using dialogtest::endOfTest;

namespace {

// Drives a real parameters dialog over a simulated device whose world holds two text values, one
// behind an input mask and one behind a validator pattern chosen by the test. A test builds an
// OpenDialog, calls ready() before touching a cell, opens an editor with F2, types into it and
// then looks at the editor, the model's cell and the refusal label in the tree's viewport. Two
// tests go on to press the apply button and check what reached the device. The pattern test also
// hands the typed text to the file import check, so both ways in are held to one reading of a
// pattern.
constexpr int Phone = 1;
constexpr int Checked = 2;

// A device with the phone number of the default world and one text checked by pattern.
QString worldWith(const QString &pattern)
{
    // The ";_" at the end of the mask is not part of the number: it makes "_" the character shown
    // for a blank, so an empty field reads "+7 (___) ___-__-__". Each 9 demands a digit, ten in
    // all.
    const QJsonArray parameters{
        QJsonObject{{"number", Phone}, {"name", "Телефон"}, {"type", "string"}, {"mask", "+7 (999) 999-99-99;_"}},
        QJsonObject{{"number", Checked}, {"name", "Проверяемый"}, {"type", "string"}, {"validator", pattern}}};
    // Settings are keyed by the parameter's number as text. "b" fits the default pattern but none
    // of those in patternsReadAsQRegExp, so there a cell still reading "b" shows that nothing was
    // stored.
    const QJsonObject settings{{"1", QJsonObject{{"type", "string"}, {"value", "+7 (495) 123-45-67"}}},
                               {"2", QJsonObject{{"type", "string"}, {"value", "b"}}}};
    const QJsonObject device{{"model", 61}, {"name", "T"}, {"serial", "1"}, {"version", "1"}, {"configuration", "1"},
                             {"channel", QJsonObject{{"port", 0}, {"comFile", "/dev/ttyS0"}}}, {"settings", settings}};
    const QJsonObject world{{"mapping", QJsonArray{QJsonObject{{"section", "Все"}, {"parameters", parameters}}}},
                            {"devices", QJsonArray{device}}};
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// The dialog open on the device, its section expanded.
struct OpenDialog {
    // The dialog is built on the device's executor, so the device has to exist first; the order of
    // the two members below sees to that, not the order written here.
    explicit OpenDialog(const QString &pattern = QStringLiteral("^[a-z]+$")) : device(worldWith(pattern)), dialog(device.executor())
    {
        dialog.show();
    }
    // The window must be active for its editors to take the focus, and the mapping must have
    // arrived before the model has a section to expand. False also when either value is still
    // unread.
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&dialog) || !mappingArrived(&dialog))
            return false;
        tree(&dialog)->expand(tree(&dialog)->model()->index(0, 0));
        tree(&dialog)->setFocus();
        return valueIndex(&dialog, Phone).data().isValid() && valueIndex(&dialog, Checked).data().isValid();
    }
    // F2 on the value, as the user opens its editor; the editor with the focus.
    QLineEdit *openEditor(int number)
    {
        // Null when no editor opened or it is not a line edit, so callers check the result before
        // typing.
        QTreeView *view = tree(&dialog);
        view->setCurrentIndex(valueIndex(&dialog, number));
        press(Qt::Key_F2);
        return qobject_cast<QLineEdit *>(view->indexWidget(valueIndex(&dialog, number)));
    }
    bool editorClosed(int number)
    {
        // Polled with the event loop running, because a view may drop its editor only after the
        // key press has returned; gives up after two seconds.
        return QTest::qWaitFor([&] { return !tree(&dialog)->indexWidget(valueIndex(&dialog, number)); }, 2000);
    }
    // Looked up afresh on each call, since the label comes and goes: null while there is none. A
    // pointer kept from an earlier call may dangle once the label is deleted.
    QLabel *notice() { return tree(&dialog)->viewport()->findChild<QLabel *>(QStringLiteral("lblValueRefused")); }

    // Keep the device above the dialog: members are built in this order and destroyed in reverse,
    // so the dialog never outlives the executor it works through.
    ConnectedDevice device;
    ZorvParamsDialog dialog;
};

} // namespace

// QtTest runs the private slots; one ending in _data fills the table for the slot it is named
// after, which then runs once per row.
class TestParamsValueChecks : public QObject
{
    Q_OBJECT

private slots:
    // Run by QtTest after each row, not just once per test, so whatever one row leaves behind is
    // reported against that row.
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }
    void maskTakesTheNumberAsTyped_data();
    void maskTakesTheNumberAsTyped();
    void refusedValueSaysWhy_data();
    void refusedValueSaysWhy();
    void refusalIsToldToAScreenReader();
    void refusedAsTheEditorClosesSaysWhy_data();
    void refusedAsTheEditorClosesSaysWhy();
    void patternsReadAsQRegExp_data();
    void patternsReadAsQRegExp();
};

void TestParamsValueChecks::maskTakesTheNumberAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("with the mask's literals") << QStringLiteral("+7 (812) 000-11-22");
    // Ten digits for the ten 9s of the mask: 812, 000, 11, 22. The 7 is a literal that the mask
    // supplies itself.
    QTest::newRow("digits only") << QStringLiteral("8120001122");
    QTest::newRow("without spaces") << QStringLiteral("+7(812)000-11-22");
    // Here a space is typed where the mask has ") " or "-", and still has to lead on to the next
    // group of digits.
    QTest::newRow("spaces for the other literals") << QStringLiteral("+7 812 000 11 22");
}

// Typed into the masked field, Enter commits it and "Сохранить и выйти" writes it as the user typed it.
void TestParamsValueChecks::maskTakesTheNumberAsTyped()
{
    QFETCH(QString, typed);
    OpenDialog open;
    QVERIFY(open.ready());
    QLineEdit *editor = open.openEditor(Phone);
    QVERIFY(editor);
    // Nothing is cleared first: the typing has to replace the stored +7 (495) 123-45-67
    // completely, and a digit left over from it would fail the comparison below.
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), QStringLiteral("+7 (812) 000-11-22"));
    press(Qt::Key_Return);
    QVERIFY(open.editorClosed(Phone));
    QCOMPARE(valueIndex(&open.dialog, Phone).data().toString(), QStringLiteral("+7 (812) 000-11-22"));

    QStringList unexpected;
    // Set up before the click, because a message box opened by the click would run its own event
    // loop and keep mouseClick() from returning.
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    QTest::mouseClick(button(&open.dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);
    QTRY_VERIFY(!open.dialog.isVisible());
    QCOMPARE(unexpected, QStringList());
    // The cell was checked above; this reads the device itself, after the dialog has written and
    // closed.
    QCOMPARE(deviceValue(Phone).toString(), QStringLiteral("+7 (812) 000-11-22"));
}

void TestParamsValueChecks::refusedValueSaysWhy_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("said"); // a part of the reason shown
    QTest::addColumn<QString>("more"); // typed after the refusal
    // The reason has to show the empty mask, so the user sees the form expected and not only that
    // the text is incomplete.
    QTest::newRow("phone cut short, Enter") << Phone << QStringLiteral("+7 (812) 000") << int(Qt::Key_Return)
                                            << QStringLiteral("+7 (___) ___-__-__") << QStringLiteral("5");
    QTest::newRow("phone cut short, Tab") << Phone << QStringLiteral("812") << int(Qt::Key_Tab)
                                          << QStringLiteral("маски") << QStringLiteral("5");
    // An empty text is the beginning of a match for "^[a-z]+$" but not yet one, as "+" wants at
    // least one letter. The "q" typed afterwards completes it.
    QTest::newRow("text the pattern does not match yet") << Checked << QString() << int(Qt::Key_Return)
                                                         << QStringLiteral("\"^[a-z]+$\"") << QStringLiteral("q");
}

// The editor stays open with its text, the reason on a line beside it; the cell keeps its value
// until the text is right, and typing on takes the line away.
void TestParamsValueChecks::refusedValueSaysWhy()
{
    QFETCH(int, number);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, said);
    QFETCH(QString, more);
    OpenDialog open;
    QVERIFY(open.ready());
    const QString before = valueIndex(&open.dialog, number).data().toString();
    QLineEdit *editor = open.openEditor(number);
    QVERIFY(editor);
    press(Qt::Key_Delete); // the text was selected as the editor opened
    QTest::keyClicks(editor, typed);
    // Read back instead of compared with what was typed: in the masked field text() also holds the
    // mask's literals, so "812" does not come back as "812".
    const QString shown = editor->text();
    press(Qt::Key(key));
    // Gives a close that the key has merely queued the time to happen; without the wait an editor
    // about to vanish would still be found below.
    QTest::qWait(20);

    // The very same widget, so closing the editor and opening a new one with the same text would
    // not pass.
    QCOMPARE(tree(&open.dialog)->indexWidget(valueIndex(&open.dialog, number)), editor);
    QCOMPARE(editor->text(), shown);
    QLabel *notice = open.notice();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().startsWith(QStringLiteral("Значение не принято: ")), qPrintable(notice->text()));
    QVERIFY2(notice->text().contains(said), qPrintable(notice->text()));
    // Beside the editor, not over it.
    QVERIFY(!notice->geometry().intersects(editor->geometry()));
    QVERIFY(tree(&open.dialog)->viewport()->rect().contains(notice->geometry()));
    QCOMPARE(editor->accessibleDescription(), notice->text());
    QCOMPARE(valueIndex(&open.dialog, number).data().toString(), before);

    QTest::keyClicks(editor, more);
    // No waiting here: the label has to be gone from sight by the time the key has been handled.
    QVERIFY(!notice->isVisible());
    press(Qt::Key_Escape);
    QVERIFY(open.editorClosed(number));
    QCOMPARE(valueIndex(&open.dialog, number).data().toString(), before);
    // Hiding is not enough once the editor is closed; the label itself must be deleted, which may
    // take a turn of the event loop.
    QVERIFY(QTest::qWaitFor([&] { return !open.notice(); }, 2000));
    open.dialog.reject();
}

void TestParamsValueChecks::refusalIsToldToAScreenReader()
{
    if (!HeardEvents::canListen())
        QSKIP("this Qt cannot be made to believe a screen reader listens");
    OpenDialog open;
    QVERIFY(open.ready());
    QLineEdit *editor = open.openEditor(Phone);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("812"));
    // Created only after the typing, so that the events gathered are those Enter causes and not
    // those of the keys before it.
    const HeardEvents heard;
    press(Qt::Key_Return);
    bool alerted = false;
    bool described = false;
    // The two events may come in either order and among others; only those raised for the editor
    // itself count.
    for (const HeardEvents::Event &event : heard.events()) {
        alerted = alerted || (event.object == editor && event.type == QAccessible::Alert);
        described = described || (event.object == editor && event.type == QAccessible::DescriptionChanged);
    }
    QVERIFY(alerted);
    QVERIFY(described);
    QVERIFY(editor->accessibleDescription().contains(QStringLiteral("маски")));
    press(Qt::Key_Escape);
    open.dialog.reject();
}

void TestParamsValueChecks::refusedAsTheEditorClosesSaysWhy_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::newRow("phone cut short") << Phone << QStringLiteral("812") << QStringLiteral("маски");
    QTest::newRow("text the pattern refuses") << Checked << QString() << QStringLiteral("\"^[a-z]+$\"");
}

// Moving on from an editor that holds what it cannot take stores nothing (no half-typed number
// reaches the device), and the line under the cell says why until the next key.
void TestParamsValueChecks::refusedAsTheEditorClosesSaysWhy()
{
    QFETCH(int, number);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    OpenDialog open;
    QVERIFY(open.ready());
    // A plain index, not a persistent one: it stays good only while the model keeps its rows as
    // they are.
    const QModelIndex value = valueIndex(&open.dialog, number);
    const QString before = value.data().toString();
    QLineEdit *editor = open.openEditor(number);
    QVERIFY(editor);
    press(Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    // Copied now, because the editor is gone after the next key and its pointer must not be used
    // then.
    const QRect cell = editor->geometry();
    // Down from the phone and Up from the checked text each land on the other value; the checked
    // text is the last row, so Down would not leave it.
    press(number == Phone ? Qt::Key_Down : Qt::Key_Up);

    QVERIFY(open.editorClosed(number));
    QVERIFY(tree(&open.dialog)->currentIndex() != value);
    QCOMPARE(value.data().toString(), before);
    // A cell that reads as before could still be marked for writing, so the item's own flag is
    // checked as well.
    QVERIFY(!qobject_cast<ParamsModel *>(tree(&open.dialog)->model())->itemFor(value)->changed());
    QLabel *notice = open.notice();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().contains(said), qPrintable(notice->text()));
    QVERIFY(!notice->geometry().intersects(cell));
    // With the editor closed there is no field left to carry the description, so the label carries
    // its own text.
    QCOMPARE(notice->accessibleDescription(), notice->text());

    QCOMPARE(focusName(), QStringLiteral("treeParams"));
    // The event loop runs between two keys of a user's.
    QCoreApplication::processEvents();
    QVERIFY(notice->isVisible());
    press(Qt::Key_Down);
    // Deleted or merely hidden will both do, and the label is looked up again each time because it
    // may be deleted during the wait.
    QVERIFY(QTest::qWaitFor([&] { return !open.notice() || !open.notice()->isVisible(); }, 2000));
    QStringList unexpected;
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    QTest::mouseClick(button(&open.dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);
    QTRY_VERIFY(!open.dialog.isVisible());
    QCOMPARE(unexpected, QStringList());
    // The refused text left nothing to save, so applying closes the dialog without a single write
    // call.
    QCOMPARE(open.device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
}

void TestParamsValueChecks::patternsReadAsQRegExp_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");     // what the editor holds once typed (keys it refuses left out)
    QTest::addColumn<bool>("takes");       // Enter stores what it holds
    QTest::addColumn<bool>("imports");     // the typed text in a file is accepted
    QTest::addColumn<bool>("unreadable");  // the pattern does not compile: the reason names it

    QTest::newRow("a{,3}: up to three") << "a{,3}" << "aa" << "aa" << true << true << false;
    // Typing and importing part ways here: the editor refuses "{", ",", "3" and "}" key by key and
    // keeps "a", which Enter stores, while a file delivers the whole "a{,3}" at once and is
    // refused.
    QTest::newRow("a{,3}: not the text itself") << "a{,3}" << "a{,3}" << "a" << true << false << false;
    // A pattern that does not compile filters no keys, so "xx" stays in the editor, yet neither
    // Enter nor a file gets it through.
    QTest::newRow("x++: no possessive quantifier") << "x++" << "xx" << "xx" << false << false << true;
    QTest::newRow("[[:digit:]]: no POSIX class") << "[[:digit:]]" << "5" << "5" << false << false << true;
    QTest::newRow("(?i): no inline option") << "(?i)abc" << "ABC" << "ABC" << false << false << true;
    QTest::newRow("\\A and \\z: plain letters") << "\\Aab\\z" << "Aabz" << "Aabz" << true << true << false;
    // The pattern wants a capital "A" first, so "a" is refused, then "b" as well, and the editor
    // stays empty. The pattern itself is readable, so the reason must not say otherwise.
    QTest::newRow("\\A and \\z: no anchors") << "\\Aab\\z" << "ab" << "" << false << false << false;
    QTest::newRow("unbalanced bracket") << "([A-Z" << "A" << "A" << false << false << true;
    // Read as a pattern, "IPv4" would match only those four letters; the address passes because
    // the word is taken as the name of a check.
    QTest::newRow("IPv4 by name") << "IPv4" << "192.168.0.1" << "192.168.0.1" << true << true << false;
}

void TestParamsValueChecks::patternsReadAsQRegExp()
{
    QFETCH(QString, pattern);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    QFETCH(bool, takes);
    QFETCH(bool, imports);
    QFETCH(bool, unreadable);
    OpenDialog open(pattern);
    QVERIFY(open.ready());
    QLineEdit *editor = open.openEditor(Checked);
    QVERIFY(editor);
    press(Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), held);
    press(Qt::Key_Return);
    if (takes) {
        QVERIFY(open.editorClosed(Checked));
        QCOMPARE(valueIndex(&open.dialog, Checked).data().toString(), held);
    } else {
        QTest::qWait(20);
        QVERIFY(tree(&open.dialog)->indexWidget(valueIndex(&open.dialog, Checked)));
        QVERIFY(open.notice() && open.notice()->isVisible());
        // Compared with the flag instead of just verified, so a readable pattern wrongly called
        // unreadable fails too.
        QCOMPARE(open.notice()->text().contains(QStringLiteral("не разбирается")), unreadable);
        QVERIFY(open.notice()->text().contains(QStringLiteral("\"%1\"").arg(pattern)));
        press(Qt::Key_Escape);
        QVERIFY(open.editorClosed(Checked));
        QCOMPARE(valueIndex(&open.dialog, Checked).data().toString(), QStringLiteral("b"));
    }

    auto *model = qobject_cast<ParamsModel *>(tree(&open.dialog)->model());
    // Given what was typed, not what the editor held: a text from a file meets no key filter, so
    // the check has to judge it whole.
    const Acceptance imported = acceptFileValue(*model->itemFor(valueIndex(&open.dialog, Checked)),
                                                Json::Value(typed.toStdString()));
    QCOMPARE(imported.accepted(), imports);
    if (!imports) {
        QVERIFY2(imported.refusal.contains(QStringLiteral("\"%1\"").arg(pattern)), qPrintable(imported.refusal));
        QCOMPARE(imported.refusal.contains(QStringLiteral("не разбирается")), unreadable);
    }
    open.dialog.reject();
}

QTEST_MAIN(TestParamsValueChecks)
#include "tst_params_value_checks.moc"
