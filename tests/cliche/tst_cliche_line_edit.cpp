// The cliche line editor: which markup entries its context menu offers and what each one inserts.
#include "cliche/ZorvClicheLineEdit.h"
#include "support/ModalDriver.h"

#include <QMessageBox>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// The texts are compared literally with the menu's actions, and those of Picture, LineFeed and
// Font also with the title of the dialog each one opens, so a rewording in the editor must be
// repeated here.
const QString DoubleWidth = QStringLiteral("Символ удвоения");
const QString Picture = QStringLiteral("Изображение из памяти");
const QString LineFeed = QStringLiteral("Промотать ЧЛ");
const QString AlignLeft = QStringLiteral("Выровнять по левому краю");
const QString AlignCenter = QStringLiteral("Выровнять по центру");
const QString AlignRight = QStringLiteral("Выровнять по правому краю");
const QString Font = QStringLiteral("Шрифт");

// A separator becomes "--", so a comparison of two lists also notices a separator that was added,
// lost or moved.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Opens the editor's context menu as a right click would and hands the shown menu to act,
// which must close it. Returns whether the menu was shown.
bool withContextMenu(QLineEdit *edit, const std::function<void(QMenu *)> &act)
{
    // The timer can only fire while sendEvent below is still running, inside the event loop that
    // the open menu spins. That is why the poll is started before the event is sent, and why shown
    // is final once sendEvent returns.
    bool shown = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null both when no popup is open yet and when the popup is not a menu; in
        // both cases the poll goes on.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            shown = true;
            // Stop before calling act: choosing an entry can open a dialog with its own event
            // loop, and a timer still running there could call act a second time.
            poll.stop();
            act(menu);
        } else if (waited.elapsed() > 5000) {
            poll.stop();
        }
    });
    poll.start();
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &event);
    return shown;
}

// The texts are copied before the menu closes, because its actions may not outlive it. A menu that
// did not appear gives a marker text, so the caller's comparison fails with a readable reason
// instead of an empty list.
QStringList menuEntries(QLineEdit *edit)
{
    QStringList texts;
    const bool shown = withContextMenu(edit, [&](QMenu *menu) {
        texts = entryTexts(menu);
        menu->close();
    });
    return shown ? texts : QStringList{QStringLiteral("no menu shown")};
}

// Picks an entry the way a user does: highlight it and press Enter.
bool chooseEntry(QLineEdit *edit, const QString &text)
{
    // Kept apart from shown: a menu that opened without the wanted entry must also count as a
    // failure.
    bool found = false;
    const bool shown = withContextMenu(edit, [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                found = true;
                menu->setActiveAction(action);
                // Enter activates the highlighted action and closes the menu, so this path returns
                // without calling close and does not touch the menu or its actions again.
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Reached when no action has this text. The menu still has to close, or sendEvent in
        // withContextMenu would not return.
        menu->close();
    });
    return shown && found;
}

// Reads the standard entries from a plain QLineEdit instead of listing them, so the expectation
// follows the Qt build and its translation. The caller owns the menu that
// createStandardContextMenu returns, and it is deleted before the line edit because it is declared
// after it.
QStringList standardEntries()
{
    QLineEdit plain;
    std::unique_ptr<QMenu> menu(plain.createStandardContextMenu());
    return entryTexts(menu.get());
}

// What a dialog showed when it opened.
struct Seen {
    QString objectName;
    QString title;
    int number = -1;
    QString checked;
};

// Sets the dialog's spin box and confirms; a negative value cancels instead.
ModalDriver::Action answerNumber(Seen *seen, int value)
{
    return [seen, value](QWidget *modal) {
        seen->objectName = modal->objectName();
        seen->title = modal->windowTitle();
        if (value < 0) {
            ModalDriver::clickButtonText(QStringLiteral("Cancel"))(modal);
            return;
        }
        modal->findChild<QSpinBox *>(QStringLiteral("spinBox"))->setValue(value);
        // This label is spelt with Cyrillic letters, unlike the Latin "OK" of the message box in
        // pictureTooLongForTheLineIsRefused; the two look alike but do not compare equal.
        ModalDriver::clickButtonText(QStringLiteral("ОК"))(modal);
    };
}

// Returns the object name of the first checked radio button, or an empty string when none is
// checked, so a dialog that opens without a preselected position is told apart from the expected
// ones.
QString checkedRadio(QWidget *dialog)
{
    for (const QRadioButton *rb : dialog->findChildren<QRadioButton *>()) {
        if (rb->isChecked())
            return rb->objectName();
    }
    return QString();
}

// Records the picture dialog's starting state, then picks a number and position and confirms;
// an empty position cancels instead.
ModalDriver::Action answerPicture(Seen *seen, int number, const QString &position)
{
    // Capturing by value copies position although it is passed by reference, so the action can run
    // after the caller's string is gone. Of seen only the pointer is copied, so the object itself
    // must still exist then.
    return [=](QWidget *modal) {
        seen->objectName = modal->objectName();
        seen->title = modal->windowTitle();
        // The number and the checked button must be read before anything is set below, or the test
        // would see its own answer instead of the state the dialog opened with.
        seen->number = modal->findChild<QSpinBox *>(QStringLiteral("spinNumber"))->value();
        seen->checked = checkedRadio(modal);
        if (position.isEmpty()) {
            ModalDriver::clickButtonText(QStringLiteral("Cancel"))(modal);
            return;
        }
        modal->findChild<QSpinBox *>(QStringLiteral("spinNumber"))->setValue(number);
        // A click, unlike setChecked, also emits the clicked signal, so whatever the dialog
        // connects to it runs as it would for a user.
        modal->findChild<QRadioButton *>(position)->click();
        ModalDriver::clickButtonText(QStringLiteral("ОК"))(modal);
    };
}

} // namespace

// Qt Test runs each slot once for every row of the slot named alike with "_data". The tests that
// open a dialog queue its answer in ModalDriver, choose the entry through chooseEntry, wait until
// the queued actions have run, and then check what the dialog showed and what the line holds.
class TestClicheLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void maximumLength_data();
    void maximumLength();
    void menuEntries_data();
    void menuEntries();
    void insertsMarkAtCursor_data();
    void insertsMarkAtCursor();
    void insertsNumberMarks_data();
    void insertsNumberMarks();
    void pictureReplacesTheLine_data();
    void pictureReplacesTheLine();
    void pictureTooLongForTheLineIsRefused();

private:
    static std::unique_ptr<ZorvClicheLineEdit> allFlagsEditor(const QVariant &maxLength);
};

// All five markup flags are on, so the menu offers whichever entry a row names, and only the
// maximum length varies. The caller owns the editor, which is already shown and asked to become
// the active window.
std::unique_ptr<ZorvClicheLineEdit> TestClicheLineEdit::allFlagsEditor(const QVariant &maxLength)
{
    auto edit = std::make_unique<ZorvClicheLineEdit>(nullptr, maxLength, true, true, true, true, true);
    edit->show();
    edit->activateWindow();
    return edit;
}

// Qt Test calls this after each test function and data row, also after a failed one. Clearing the
// queue keeps an answer that was not used from hitting the next row's dialog, and the wait makes
// sure no window is left open for it.
void TestClicheLineEdit::cleanup()
{
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestClicheLineEdit::maximumLength_data()
{
    QTest::addColumn<QVariant>("maxLength");
    QTest::addColumn<int>("expected");
    // The default is asked of a plain QLineEdit rather than written as a number, so the row holds
    // for whatever limit Qt sets.
    QTest::newRow("absent keeps the default") << QVariant() << QLineEdit().maxLength();
    QTest::newRow("number") << QVariant(5) << 5;
    QTest::newRow("64-bit number") << QVariant(qlonglong(40)) << 40;
    // QVariant::toInt gives 0 for such a text, and a limit of 0 would leave a line that accepts
    // nothing, so a failed conversion has to be told from a real number.
    QTest::newRow("not a number keeps the default") << QVariant(QStringLiteral("many")) << QLineEdit().maxLength();
}

void TestClicheLineEdit::maximumLength()
{
    QFETCH(QVariant, maxLength);
    QFETCH(int, expected);
    ZorvClicheLineEdit edit(nullptr, maxLength, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    QCOMPARE(edit.maxLength(), expected);
}

void TestClicheLineEdit::menuEntries_data()
{
    QTest::addColumn<QVariantList>("flags"); // double width, picture, line feed, alignment, font
    QTest::addColumn<QStringList>("added");
    // An invalid QVariant stands for a flag that was not given. The first two rows check that a
    // missing flag and an explicit false both add nothing.
    const QVariant absent;
    QTest::newRow("no flag") << QVariantList{absent, absent, absent, absent, absent} << QStringList();
    QTest::newRow("all flags false") << QVariantList{false, false, false, false, false} << QStringList();
    // One flag governs all three alignment entries; the other flags add one entry each.
    QTest::newRow("only can_alignment") << QVariantList{absent, absent, absent, true, absent}
                                        << QStringList{AlignLeft, AlignCenter, AlignRight};
    QTest::newRow("only can_double_width") << QVariantList{true, absent, absent, absent, absent}
                                           << QStringList{DoubleWidth};
    QTest::newRow("only can_picture") << QVariantList{absent, true, absent, absent, absent} << QStringList{Picture};
    QTest::newRow("only can_line_feed") << QVariantList{absent, absent, true, absent, absent}
                                        << QStringList{LineFeed};
    QTest::newRow("only can_font") << QVariantList{absent, absent, absent, absent, true} << QStringList{Font};
    QTest::newRow("all flags") << QVariantList{true, true, true, true, true}
                               << QStringList{DoubleWidth, Picture, LineFeed, AlignLeft, AlignCenter, AlignRight, Font};
    QTest::newRow("font and double width keep their order")
        << QVariantList{true, false, false, false, true} << QStringList{DoubleWidth, Font};
}

void TestClicheLineEdit::menuEntries()
{
    QFETCH(QVariantList, flags);
    QFETCH(QStringList, added);
    ZorvClicheLineEdit edit(nullptr, QVariant(), flags[0], flags[1], flags[2], flags[3], flags[4]);
    edit.show();

    // The leading :: is needed because the member function of the same name hides the free helper.
    // The markup entries must follow the standard ones directly: a separator between them would
    // show up as "--" and fail the comparison.
    QCOMPARE(::menuEntries(&edit), standardEntries() + added);
    // The menu and its entries are gone once it has closed.
    QTRY_VERIFY(edit.findChildren<QMenu *>().isEmpty());
}

void TestClicheLineEdit::insertsMarkAtCursor_data()
{
    QTest::addColumn<QVariant>("maxLength");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart"); // -1: no selection, the cursor stands at selectionEnd
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");

    const QVariant absent;
    QTest::newRow("centre between A and B") << absent << "ABC" << -1 << 1 << AlignCenter << "A⇌BC";
    // Selecting from 1 to 3 leaves the cursor at 3, so the mark lands after C and the selected
    // "BC" is not replaced.
    QTest::newRow("double width keeps the selection") << absent << "ABC" << 1 << 3 << DoubleWidth << "ABC»";
    // The mark is inserted first and the line cut afterwards: "⇇ABCDE" has 6 characters, the limit
    // is 5, so E is lost and not the new mark.
    QTest::newRow("left alignment, maximum length cuts the end")
        << QVariant(5) << "ABCDE" << -1 << 0 << AlignLeft << "⇇ABCD";
    QTest::newRow("right alignment at the end") << absent << "AB" << -1 << 2 << AlignRight << "AB⇉";
    QTest::newRow("into an empty line") << absent << "" << -1 << 0 << DoubleWidth << "»";
    QTest::newRow("full line, cursor at the end: nothing fits")
        << QVariant(3) << "ABC" << -1 << 3 << AlignCenter << "ABC";
    // A mark pushed past the end goes whole: half of one would print as garbage.
    QTest::newRow("font mark pushed half past the end goes whole")
        << QVariant(5) << "AB⤊3⤊" << -1 << 0 << AlignLeft << "⇇AB";
    QTest::newRow("feed mark pushed half past the end goes whole")
        << QVariant(5) << "A↓24↓" << -1 << 1 << DoubleWidth << "A»";
    // The tag alone fills all 8 characters, so one more mark in front pushes its closing "¶" out
    // and the whole tag goes.
    QTest::newRow("picture tag pushed half past the end goes whole")
        << QVariant(8) << "¶1,left¶" << -1 << 0 << AlignCenter << "⇌";
    // "»AB⤊3⤊X" has 7 characters and loses just the X at a limit of 6. The font mark ends exactly
    // at the limit and must stay.
    QTest::newRow("a mark that still fits whole stays")
        << QVariant(6) << "AB⤊3⤊X" << -1 << 0 << DoubleWidth << "»AB⤊3⤊";
    // "⤊1⤊⇉A↓24↓" has 9 characters and the cut at 8 falls inside the feed mark. The font mark at
    // the start is complete, so it must survive.
    QTest::newRow("only the mark across the end goes, not an earlier one")
        << QVariant(8) << "⤊1⤊A↓24↓" << -1 << 3 << AlignRight << "⤊1⤊⇉A";
}

void TestClicheLineEdit::insertsMarkAtCursor()
{
    QFETCH(QVariant, maxLength);
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    auto edit = allFlagsEditor(maxLength);
    edit->setText(text);
    // setSelection takes a start and a length, hence the subtraction; with a positive length the
    // cursor ends up at the end of the selection.
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
    else
        edit->setCursorPosition(selectionEnd);

    QVERIFY(chooseEntry(edit.get(), entry));
    QCOMPARE(edit->text(), expected);
    // The text is set anew, so the cursor ends at the end of the line.
    QCOMPARE(edit->cursorPosition(), expected.size());
}

void TestClicheLineEdit::insertsNumberMarks_data()
{
    QTest::addColumn<QVariant>("maxLength");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("answer"); // negative: the dialog is cancelled
    QTest::addColumn<QString>("expected");

    const QVariant absent;
    QTest::newRow("font 3") << absent << "AB" << 1 << Font << 3 << "A⤊3⤊B";
    QTest::newRow("font 0") << absent << "AB" << 1 << Font << 0 << "A⤊0⤊B";
    QTest::newRow("font 99") << absent << "AB" << 2 << Font << 99 << "AB⤊99⤊";
    QTest::newRow("font cancelled") << absent << "AB" << 1 << Font << -1 << "AB";
    QTest::newRow("feed 24") << absent << "AB" << 1 << LineFeed << 24 << "A↓24↓B";
    // Zero is a valid answer and must still insert a mark; only cancelling leaves the line as it
    // was.
    QTest::newRow("feed 0") << absent << "" << 0 << LineFeed << 0 << "↓0↓";
    QTest::newRow("feed cancelled") << absent << "AB" << 0 << LineFeed << -1 << "AB";
    // "A↓24↓BCD" has 8 characters and is cut to 6, which takes C and D but leaves the new mark
    // whole.
    QTest::newRow("feed, maximum length cuts the end") << QVariant(6) << "ABCD" << 1 << LineFeed << 24 << "A↓24↓B";
    // "AB⤊12⤊" would need 6 characters. Cut to 4 it would end in "⤊1", so the new mark is dropped
    // by the same rule as an old one.
    QTest::newRow("font mark that would be cut is left out") << QVariant(4) << "AB" << 2 << Font << 12 << "AB";
    // "A↓24↓⤊12⤊" has 9 characters; the cut at 8 takes the closing "⤊", so the older font mark
    // goes and the new feed mark stays.
    QTest::newRow("feed pushes a font mark half past the end: the whole font mark goes")
        << QVariant(8) << "A⤊12⤊" << 1 << LineFeed << 24 << "A↓24↓";
}

void TestClicheLineEdit::insertsNumberMarks()
{
    QFETCH(QVariant, maxLength);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, entry);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    auto edit = allFlagsEditor(maxLength);
    edit->setText(text);
    edit->setCursorPosition(cursor);

    Seen seen;
    // The answer must be queued before the entry is chosen: a modal dialog can hold the test
    // inside chooseEntry, where no later line could answer it.
    ModalDriver::whenModal(answerNumber(&seen, answer));
    QVERIFY(chooseEntry(edit.get(), entry));
    // Wait for the answer to run before reading seen, which is filled in only at that moment.
    QTRY_VERIFY(ModalDriver::allActionsRun());
    QCOMPARE(seen.objectName, entry == Font ? QStringLiteral("FontInClicheDialog") : QStringLiteral("LineFeedInClicheDialog"));
    QCOMPARE(seen.title, entry);
    QTRY_COMPARE(edit->text(), expected);
}

void TestClicheLineEdit::pictureReplacesTheLine_data()
{
    QTest::addColumn<QVariant>("maxLength");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shownNumber");
    QTest::addColumn<QString>("shownPosition");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("position"); // empty: the dialog is cancelled
    QTest::addColumn<QString>("expected");

    const QVariant absent;
    QTest::newRow("starts from the tag, replaces text and marks")
        << absent << "Hello ¶1,left¶ »world" << 1 << "rbLeft" << 2 << "rbCenter" << "¶2,center¶";
    // With no tag in the line the dialog starts at number 0 and the left position. The test does
    // not set a pixel offset, so the 0 in "¶5,0¶" is the dialog's own starting value.
    QTest::newRow("line without a tag") << absent << "Hello" << 0 << "rbLeft" << 5 << "rbPixel" << "¶5,0¶";
    // The test neither reads nor sets the offset; that 15 comes back in the result shows that the
    // dialog took it from the tag.
    QTest::newRow("pixel offset kept") << absent << "¶7,15¶" << 7 << "rbPixel" << 7 << "rbPixel" << "¶7,15¶";
    QTest::newRow("cancelled") << absent << "Hello" << 0 << "rbLeft" << 0 << "" << "Hello";
}

// A tag that the line cannot hold whole is refused with a word, never put in cut or dropped
// without one.
void TestClicheLineEdit::pictureTooLongForTheLineIsRefused()
{
    auto edit = allFlagsEditor(QVariant(8));
    edit->setText(QStringLiteral("Hi"));

    Seen seen;
    ModalDriver::SeenBox refusal;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    // The actions answer two windows in turn: first the picture dialog, then the refusal. The icon
    // and text format are read before the click, because the box may be gone after it.
    ModalDriver::whenModal({answerPicture(&seen, 2, QStringLiteral("rbCenter")), [&](QWidget *modal) {
                                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                                    icon = box->icon();
                                    format = box->textFormat();
                                }
                                ModalDriver::recordAndClick(&refusal, QStringLiteral("OK"))(modal);
                            }});
    QVERIFY(chooseEntry(edit.get(), Picture));
    QTRY_VERIFY(ModalDriver::allActionsRun());
    QCOMPARE(refusal.title, Picture);
    // The tag replaces the whole line, so "Hi" does not count: "¶2,center¶" alone has 10
    // characters against a limit of 8. The message must name the tag, its length and the limit,
    // and say that the line is unchanged.
    QCOMPARE(refusal.text, QStringLiteral("Тег изображения ¶2,center¶ (10 симв.) не помещается в строку клише длиной "
                                          "не более 8 симв.; строка не изменена."));
    QCOMPARE(icon, QMessageBox::Warning);
    // Plain text makes the box show the message as it stands; with Qt's automatic detection, text
    // that looks like markup would be rendered.
    QCOMPARE(format, Qt::PlainText);
    QTRY_COMPARE(edit->text(), QStringLiteral("Hi"));
}

void TestClicheLineEdit::pictureReplacesTheLine()
{
    QFETCH(QVariant, maxLength);
    QFETCH(QString, text);
    QFETCH(int, shownNumber);
    QFETCH(QString, shownPosition);
    QFETCH(int, number);
    QFETCH(QString, position);
    QFETCH(QString, expected);
    auto edit = allFlagsEditor(maxLength);
    edit->setText(text);

    Seen seen;
    ModalDriver::whenModal(answerPicture(&seen, number, position));
    QVERIFY(chooseEntry(edit.get(), Picture));
    QTRY_VERIFY(ModalDriver::allActionsRun());
    QCOMPARE(seen.objectName, QStringLiteral("ZorvPictureInClicheDialog"));
    QCOMPARE(seen.title, Picture);
    QCOMPARE(seen.number, shownNumber);
    QCOMPARE(seen.checked, shownPosition);
    // For the cancelled row this checks that the old text stays, which means something only
    // because the wait above has already seen the dialog answered.
    QTRY_COMPARE(edit->text(), expected);
}

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included after it because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestClicheLineEdit)
#include "tst_cliche_line_edit.moc"
