// The cliche insert dialogs: what they start from and what their static operations return.
#include "cliche/FontInClicheDialog.h"
#include "cliche/LineFeedInClicheDialog.h"
#include "cliche/ZorvPictureInClicheDialog.h"
#include "AnswerOf.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Opens the font, paper feed and picture dialogs and checks what they show and what they answer. A
// test first hands ModalDriver an action for the coming dialog, then calls the ask function
// through answerOf, which waits until the action has closed the dialog and the answer has arrived.
// The action has to be registered first, since nothing else would answer the dialog. The fallbacks
// "(no answer)" and -2 differ from the answers of a cancelled dialog, an empty string and -1, so a
// silent dialog is not mistaken for a cancelled one.
QString pictureAnswer(const QString &line, const QString &title)
{
    return answerOf(
        [&line, &title](auto answered) { ZorvPictureInClicheDialog::askPictureTag(nullptr, line, title, answered); },
        QStringLiteral("(no answer)"));
}

using ModalDriver::Action;

// The label is written in Cyrillic letters; Latin ones look the same but compare unequal.
Action ok()
{
    return ModalDriver::clickButtonText(QStringLiteral("ОК"));
}

Action cancel()
{
    return ModalDriver::clickButtonText(QStringLiteral("Cancel"));
}

// QDialog treats closing its window as a rejection, so the rows using this expect the same answer
// as for Cancel.
Action closeWindow()
{
    return [](QWidget *modal) { modal->close(); };
}

// Records the title, then does `then`.
Action noteTitle(QString *title, const Action &then)
{
    // Captures by value because the action runs after this function has returned; the string
    // behind the title pointer must still exist then.
    return [=](QWidget *modal) {
        *title = modal->windowTitle();
        // Comes last, as it may close the dialog whose title is read above.
        then(modal);
    };
}

QSpinBox *spin(QWidget *dialog, const char *name)
{
    // Gives null for an unknown name, and the callers use the result unchecked, so the names must
    // match the dialogs' object names.
    return dialog->findChild<QSpinBox *>(QLatin1String(name));
}

// What the picture dialog shows.
struct PictureForm {
    // -1 lies below the 0 to 99 the rows expect, so a form that was never read cannot pass for a
    // real one.
    int number = -1;
    QString checked;
    bool offsetEnabled = false;
    int offset = -1;
};

PictureForm readPictureForm(QWidget *dialog)
{
    PictureForm form;
    form.number = spin(dialog, "spinNumber")->value();
    // Appends the text of every checked button instead of stopping at the first: two checked at
    // once would give a joined text that matches no row. The "&" of the mnemonic is removed to
    // compare the plain label.
    for (const QRadioButton *rb : dialog->findChildren<QRadioButton *>()) {
        if (rb->isChecked())
            form.checked += rb->text().remove(QLatin1Char('&'));
    }
    form.offsetEnabled = spin(dialog, "spinOffset")->isEnabled();
    form.offset = spin(dialog, "spinOffset")->value();
    return form;
}

} // namespace

// Lets an Action be a column of a data table; it has to stand outside the namespace and before the
// first addColumn<Action>.
Q_DECLARE_METATYPE(ModalDriver::Action)

class TestClicheDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void numberDialogs_data();
    void numberDialogs();
    void pictureDialogStartsFromTag_data();
    void pictureDialogStartsFromTag();
    void pictureDialogCancelled_data();
    void pictureDialogCancelled();
    void leftAfterPixelsDisablesOffset();
};

// Runs after each data row. Actions left by a failed row would otherwise act on the next row's
// dialog, and a dialog still closing would be seen as open, hence the waiting comparison.
void TestClicheDialogs::cleanup()
{
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestClicheDialogs::numberDialogs_data()
{
    QTest::addColumn<bool>("font"); // else the paper feed dialog
    QTest::addColumn<Action>("answer");
    QTest::addColumn<int>("expected");

    const Action set42 = [](QWidget *d) { spin(d, "spinBox")->setValue(42); };
    // The copies matter: the arguments are often temporaries such as ok(), gone long before the
    // row is run. The first action must leave the dialog open for the second.
    const auto then = [](const Action &first, const Action &second) {
        return Action([=](QWidget *d) { first(d); second(d); });
    };
    // Stepping up from the top of the range stays at the top.
    const Action stepPast99 = [](QWidget *d) {
        QSpinBox *s = spin(d, "spinBox");
        s->setValue(99);
        QTest::keyClick(s, Qt::Key_Up);
        QTest::keyClick(s, Qt::Key_PageUp);
    };
    // Selecting all makes the digits replace the 0. The keys arrive one by one: 1, then 15, and
    // the last 0 would make 150, above 99, so it is refused and 15 remains.
    const Action type150 = [](QWidget *d) {
        QSpinBox *s = spin(d, "spinBox");
        s->selectAll();
        QTest::keyClicks(s, QStringLiteral("150"));
    };

    QTest::newRow("font confirmed untouched") << true << ok() << 0;
    QTest::newRow("font 42") << true << then(set42, ok()) << 42;
    QTest::newRow("font cancelled after a change") << true << then(set42, cancel()) << -1;
    QTest::newRow("font escaped") << true << ModalDriver::pressEscape() << -1;
    QTest::newRow("font window closed") << true << then(set42, closeWindow()) << -1;
    QTest::newRow("feed confirmed untouched") << false << ok() << 0;
    QTest::newRow("feed 42") << false << then(set42, ok()) << 42;
    QTest::newRow("feed cancelled") << false << then(set42, cancel()) << -1;
    QTest::newRow("feed escaped") << false << ModalDriver::pressEscape() << -1;
    QTest::newRow("feed stops at 99 stepping up") << false << then(stepPast99, ok()) << 99;
    QTest::newRow("feed refuses a third digit") << false << then(type150, ok()) << 15;
}

void TestClicheDialogs::numberDialogs()
{
    QFETCH(bool, font);
    QFETCH(Action, answer);
    QFETCH(int, expected);
    const QString title = QStringLiteral("Заголовок");

    QString shownTitle;
    ModalDriver::whenModal(noteTitle(&shownTitle, answer));
    const int result = answerOf(
        [font, &title](auto answered) {
            if (font)
                FontInClicheDialog::askFontNumber(nullptr, title, answered);
            else
                LineFeedInClicheDialog::askLineFeedPixels(nullptr, title, answered);
        },
        -2);
    QVERIFY(ModalDriver::allActionsRun());
    QCOMPARE(shownTitle, title);
    QCOMPARE(result, expected);
}

void TestClicheDialogs::pictureDialogStartsFromTag_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("offsetEnabled");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("body"); // returned on OK without changes

    QTest::newRow("Hello: no tag, no comma") << "Hello" << 0 << "Слева" << false << 0 << "0,left";
    QTest::newRow("pixel offset") << "¶7,15¶" << 7 << "В пикселях" << true << 15 << "7,15";
    QTest::newRow("left") << "¶1,left¶" << 1 << "Слева" << false << 0 << "1,left";
    QTest::newRow("center") << "¶2,center¶" << 2 << "По центру" << false << 0 << "2,center";
    QTest::newRow("right") << "¶4,right¶" << 4 << "Справа" << false << 0 << "4,right";
    // The position words are matched by exact case. "Left" is therefore taken as an offset, and
    // not being a number it becomes 0.
    QTest::newRow("word in another case is an offset") << "¶7,Left¶" << 7 << "В пикселях" << true << 0 << "7,0";
    QTest::newRow("number above the range") << "¶150,right¶" << 99 << "Справа" << false << 0 << "99,right";
    QTest::newRow("offset above the range") << "¶3,400¶" << 3 << "В пикселях" << true << 99 << "3,99";
    QTest::newRow("negative number") << "¶-4,left¶" << 0 << "Слева" << false << 0 << "0,left";
    // Without a comma the whole body is dropped, so even the 3 is lost and the defaults 0 and left
    // appear.
    QTest::newRow("body without a comma") << "¶3¶" << 0 << "Слева" << false << 0 << "0,left";
    QTest::newRow("further parts ignored") << "¶1,2,3¶" << 1 << "В пикселях" << true << 2 << "1,2";
    QTest::newRow("number not an integer") << "¶x,center¶" << 0 << "По центру" << false << 0 << "0,center";
    QTest::newRow("empty position") << "¶5,¶" << 5 << "В пикселях" << true << 0 << "5,0";
    QTest::newRow("tag inside text, first pair taken") << "A ¶6,right¶ B ¶1,left¶" << 6 << "Справа" << false << 0
                                                       << "6,right";
    // With no closing pair the pilcrow stays in the text: the position reads "center¶", which is
    // not the word center, so it becomes offset 0, while the number 8 is still found.
    QTest::newRow("one pilcrow: whole text is the body") << "8,center¶" << 8 << "В пикселях" << true << 0 << "8,0";
    QTest::newRow("empty line") << "" << 0 << "Слева" << false << 0 << "0,left";
}

void TestClicheDialogs::pictureDialogStartsFromTag()
{
    QFETCH(QString, line);
    QFETCH(int, number);
    QFETCH(QString, checked);
    QFETCH(bool, offsetEnabled);
    QFETCH(int, offset);
    QFETCH(QString, body);
    const QString title = QStringLiteral("Изображение из памяти");

    QString shownTitle;
    PictureForm form;
    // The form is read before OK is pressed, while the dialog is still open.
    ModalDriver::whenModal(noteTitle(&shownTitle, [&form](QWidget *d) {
        form = readPictureForm(d);
        ok()(d);
    }));
    const QString result = pictureAnswer(line, title);
    QVERIFY(ModalDriver::allActionsRun());
    QCOMPARE(shownTitle, title);
    QCOMPARE(form.number, number);
    QCOMPARE(form.checked, checked);
    QCOMPARE(form.offsetEnabled, offsetEnabled);
    // For the word positions the offset column is only a filler, as the box is disabled and its
    // value is not part of the answer.
    if (offsetEnabled)
        QCOMPARE(form.offset, offset);
    QCOMPARE(result, body);
}

void TestClicheDialogs::pictureDialogCancelled_data()
{
    QTest::addColumn<Action>("answer");
    QTest::newRow("cancel") << cancel();
    QTest::newRow("escape") << ModalDriver::pressEscape();
    QTest::newRow("window closed") << closeWindow();
}

void TestClicheDialogs::pictureDialogCancelled()
{
    QFETCH(Action, answer);
    ModalDriver::whenModal(answer);
    // Starts from a valid tag so that an empty result can only mean cancelling: OK would return
    // "7,15".
    const QString result = pictureAnswer(QStringLiteral("¶7,15¶"), QString());
    QVERIFY(ModalDriver::allActionsRun());
    QVERIFY(result.isEmpty());
}

void TestClicheDialogs::leftAfterPixelsDisablesOffset()
{
    PictureForm afterLeft;
    ModalDriver::whenModal([&afterLeft](QWidget *d) {
        d->findChild<QRadioButton *>(QStringLiteral("rbLeft"))->click();
        afterLeft = readPictureForm(d);
        ok()(d);
    });
    const QString result = pictureAnswer(QStringLiteral("¶7,15¶"), QString());
    QVERIFY(ModalDriver::allActionsRun());
    QCOMPARE(afterLeft.checked, QStringLiteral("Слева"));
    QVERIFY(!afterLeft.offsetEnabled);
    // Disabling the box keeps its 15; the answer must nevertheless use the word and not the
    // leftover number.
    QCOMPARE(afterLeft.offset, 15);
    QCOMPARE(result, QStringLiteral("7,left"));
}

QTEST_MAIN(TestClicheDialogs)
#include "tst_cliche_dialogs.moc"
