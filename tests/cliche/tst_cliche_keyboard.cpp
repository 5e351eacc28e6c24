// The cliche insert dialogs used with the keyboard alone and with a screen reader.
#include "cliche/FontInClicheDialog.h"
#include "cliche/LineFeedInClicheDialog.h"
#include "cliche/ZorvPictureInClicheDialog.h"
#include "AnswerOf.h"
#include "support/AccessibilityWalk.h"
#include "support/KeyPresses.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace KeyPresses;

namespace {

// Drives the three dialogs by key presses only and checks what a screen reader would find in them.
// Each data row names a dialog, a starting line and a string of key steps; KeysIn turns the steps
// into an action for ModalDriver, and run() opens the dialog and returns its answer as text. The
// action writes its findings into the KeysIn object, which the test reads once run() has returned.
enum class Dialog { Font, LineFeed, Picture };

// Presses keys in the modal dialog once it has the focus, noting what a screen reader would
// miss in it and what its OK button reads.
struct KeysIn {
    QString keys;      // typed text, then "|"-separated steps: a key name or "alt:" and a label's text
    QStringList unnamed;
    QStringList repeated;
    QString okText;
    QString firstFocus;

    ModalDriver::Action action()
    {
        // Captures the object itself, so it must stay alive and in place until the dialog has been
        // answered.
        return [this](QWidget *modal) {
            QApplication::setActiveWindow(modal);
            // Keys go to the focus widget of the active window. If the dialog never becomes active
            // nothing is pressed or noted, and the row fails.
            if (!QTest::qWaitForWindowActive(modal))
                return;
            // All findings are taken before the first key, because Return or Escape closes the
            // dialog and other keys move the focus.
            unnamed = AccessibilityWalk::unnamedControls(modal);
            repeated = AccessibilityWalk::repeatedMnemonics(modal);
            okText = modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->text();
            firstFocus = focusName();
            static const QMap<QString, Qt::Key> named{{"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape},
                                                      {"Tab", Qt::Key_Tab}};
            // "Tab|Tab|20|Return" gives two Tab presses, the typed text 20 and Return; a step that
            // is neither a key name nor "alt:" is typed.
            const QStringList steps = keys.split(QLatin1Char('|'));
            for (const QString &step : steps) {
                if (step.startsWith(QLatin1String("alt:"))) {
                    pressMnemonic(step.mid(4));
                    // A button's Alt+letter clicks it a moment later, as it is drawn pressed.
                    (void)QTest::qWaitFor([] {
                        // A focused radio button is waited for until it is checked, or a following
                        // Return could confirm the old position. For a spin box the wait ends at
                        // once.
                        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
                        return !button || !button->isCheckable() || button->isChecked();
                    }, 1000);
                } else if (named.contains(step)) {
                    press(named.value(step));
                } else if (!step.isEmpty()) {
                    // Selects the old value so that the text replaces it; otherwise a 3 typed
                    // beside a 7 could become 73 or 37.
                    press(Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(QApplication::focusWidget(), step);
                }
            }
        };
    }
};

// Number answers are turned into text so that all dialogs share one result column. Only the
// picture dialog uses the line.
QString run(Dialog dialog, const QString &line)
{
    switch (dialog) {
    case Dialog::Font:
        return QString::number(answerOf(
            [](auto answered) { FontInClicheDialog::askFontNumber(nullptr, QStringLiteral("Шрифт"), answered); }, -2));
    case Dialog::LineFeed:
        return QString::number(answerOf(
            [](auto answered) { LineFeedInClicheDialog::askLineFeedPixels(nullptr, QStringLiteral("Промотка"), answered); },
            -2));
    case Dialog::Picture:
        return answerOf(
            [&line](auto answered) {
                ZorvPictureInClicheDialog::askPictureTag(nullptr, line, QStringLiteral("Картинка"), answered);
            },
            QStringLiteral("(no answer)"));
    }
    return QString();
}

} // namespace

// Needed for Dialog to be a data column, and placed at global scope as the macro requires.
Q_DECLARE_METATYPE(Dialog)

class TestClicheKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void keys_data();
    void keys();
};

// Leaves neither a pending action nor an open dialog to the next row.
void TestClicheKeyboard::cleanup()
{
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestClicheKeyboard::keys_data()
{
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("firstFocus");
    QTest::addColumn<QString>("result");
    QTest::newRow("font: typed, Enter") << Dialog::Font << "" << "12|Return" << "spinBox" << "12";
    QTest::newRow("font: Escape") << Dialog::Font << "" << "12|Escape" << "spinBox" << "-1";
    QTest::newRow("paper feed: typed, Enter") << Dialog::LineFeed << "" << "30|Return" << "spinBox" << "30";
    QTest::newRow("picture: Alt+letter to a position, Enter")
        << Dialog::Picture << "¶7,15¶" << "alt:Спр&ава|Return" << "spinNumber" << "7,right";
    // The typed 3 replaces the 7, while the position read from the tag stays left.
    QTest::newRow("picture: Alt+letter to the number, typed, Enter")
        << Dialog::Picture << "¶7,left¶" << "alt:&Номер:|3|Return" << "spinNumber" << "3,left";
    // Two Tabs must lead from the number to the offset, so a change in the tab order makes this
    // row fail.
    QTest::newRow("picture: Tab to the offset, typed, Enter")
        << Dialog::Picture << "¶7,15¶" << "Tab|Tab|20|Return" << "spinNumber" << "7,20";
    // The position is changed first, so the empty result shows that Escape discards the change
    // instead of returning "7,left".
    QTest::newRow("picture: Escape") << Dialog::Picture << "¶7,15¶" << "alt:С&лева|Escape" << "spinNumber" << "";
}

void TestClicheKeyboard::keys()
{
    QFETCH(Dialog, dialog);
    QFETCH(QString, line);
    QFETCH(QString, keys);
    // Only the keys are given; the other four members start empty and are filled by the action.
    KeysIn in{keys, {}, {}, {}, {}};
    ModalDriver::whenModal(in.action());

    const QString result = run(dialog, line);

    QVERIFY(ModalDriver::allActionsRun());
    QTEST(in.firstFocus, "firstFocus");
    QTEST(result, "result");
    // Compared whole, so a mnemonic "&" in the button's text would fail here.
    QCOMPARE(in.okText, QStringLiteral("ОК"));
    QVERIFY2(in.unnamed.isEmpty(), qPrintable(in.unnamed.join(QStringLiteral("; "))));
    QCOMPARE(in.repeated, QStringList());
}

QTEST_MAIN(TestClicheKeyboard)
#include "tst_cliche_keyboard.moc"
