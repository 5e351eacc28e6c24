// Leaving the parameters window: Escape and the window's close button ask before edited or
// imported values not yet saved are dropped, and nothing is written either way; the button
// "Выйти без сохранения" leaves without asking, as it says.
#include "ParamsDialogTest.h"
#include "support/KeyPresses.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace KeyPresses;
using dialogtest::deviceValue;
using dialogtest::endOfTest;

namespace {

constexpr int ShopNumber = 1; // an int, 1 at start
constexpr int OfdTimeout = 2; // an int, 5000 at start

// Both enums pass through the data table as int columns and are cast back in the test, so QtTest
// needs no metatype for them.
enum class Way { Escape, CloseButton, LeaveButton };
enum class Work { None, OneEdit, TwoEdits, Import, EditInOpenEditor };

} // namespace

class TestParamsLeaving : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each data row, not just after each test function, so a problem that
    // endOfTest() lists fails the row that caused it.
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }
    void leavingWithUnsavedWorkAsks_data();
    void leavingWithUnsavedWorkAsks();
    void secondWayOutWhileAskedOpensNoSecondQuestion();

private:
    bool doWork(ZorvParamsDialog *dialog, Work work);
    // One directory serves the whole run and is removed with the test object. Each import row
    // writes import.json anew, since opening it with WriteOnly truncates the old one.
    QTemporaryDir m_dir;
};

// Leaves the parameters as the user would have them: edited through the model as a committed
// editor does, imported through the Import button, or typed into an editor still open.
bool TestParamsLeaving::doWork(ZorvParamsDialog *dialog, Work work)
{
    switch (work) {
    case Work::None:
        return true;
    case Work::OneEdit:
        return dialogtest::edit(dialog, ShopNumber, 42);
    case Work::TwoEdits:
        return dialogtest::edit(dialog, ShopNumber, 42) && dialogtest::edit(dialog, OfdTimeout, 15000);
    case Work::Import: {
        const QString path = m_dir.filePath(QStringLiteral("import.json"));
        QFile file(path);
        // The keys under "params" are parameter numbers, and the values are those of TwoEdits. An
        // import row therefore expects the same count of 2 and the same 42 in ShopNumber as a row
        // with two edits.
        if (!file.open(QIODevice::WriteOnly) || file.write(R"({"info": {"Model": 61}, "params": {"1": 42, "2": 15000}})") < 0)
            return false;
        // Closing flushes the buffered text to disk before the dialog opens the file by its path.
        file.close();
        ModalDriver::SeenBox notice;
        // Both answers are queued before the click, because the next line checks them without
        // waiting: the file dialog and the notice have to be dealt with by the time mouseClick
        // returns.
        ModalDriver::whenModal({ModalDriver::answerFileDialog(path), ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))});
        QTest::mouseClick(button(dialog, QStringLiteral("pbtnImport")), Qt::LeftButton);
        return ModalDriver::allActionsRun() && notice.text.startsWith(QStringLiteral("Импортировано 2 параметра"));
    }
    // The value is left uncommitted on purpose. The row that uses this expects the question to
    // count 1, so leaving has to take in what an open editor holds.
    case Work::EditInOpenEditor: {
        QTreeView *view = tree(dialog);
        const QModelIndex value = valueIndex(dialog, ShopNumber);
        view->setFocus();
        view->setCurrentIndex(value);
        press(Qt::Key_F2);
        if (!view->indexWidget(value))
            return false;
        // The keys go to the focus widget because the editor has the focus, not the tree. F2 has
        // to open the editor with the old text selected: typed beside the 1 that is there, 42
        // would give 142 or 421 and the later check for 42 would fail.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
        return true;
    }
    }
    return false;
}

void TestParamsLeaving::leavingWithUnsavedWorkAsks_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("work");
    QTest::addColumn<QString>("answer"); // empty: no question may come
    QTest::addColumn<int>("unsaved");    // the number the question gives

    QTest::newRow("Escape after an edit, Нет") << int(Way::Escape) << int(Work::OneEdit) << "Нет" << 1;
    QTest::newRow("Escape after an edit, Да") << int(Way::Escape) << int(Work::OneEdit) << "Да" << 1;
    QTest::newRow("close button after two edits, Нет") << int(Way::CloseButton) << int(Work::TwoEdits) << "Нет" << 2;
    QTest::newRow("close button after two edits, Да") << int(Way::CloseButton) << int(Work::TwoEdits) << "Да" << 2;
    QTest::newRow("close button after an import, Нет") << int(Way::CloseButton) << int(Work::Import) << "Нет" << 2;
    QTest::newRow("Escape after an import, Да") << int(Way::Escape) << int(Work::Import) << "Да" << 2;
    QTest::newRow("close button with a value typed into its editor, Нет") << int(Way::CloseButton)
                                                                          << int(Work::EditInOpenEditor) << "Нет" << 1;
    QTest::newRow("Escape, nothing edited") << int(Way::Escape) << int(Work::None) << QString() << 0;
    QTest::newRow("close button, nothing edited") << int(Way::CloseButton) << int(Work::None) << QString() << 0;
    QTest::newRow("Выйти без сохранения after two edits") << int(Way::LeaveButton) << int(Work::TwoEdits) << QString() << 2;
}

void TestParamsLeaving::leavingWithUnsavedWorkAsks()
{
    QFETCH(int, way);
    QFETCH(int, work);
    QFETCH(QString, answer);
    QFETCH(int, unsaved);
    QVERIFY(m_dir.isValid());
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(doWork(&dialog, Work(work)));
    // Emptied after the preparation, so that the calls compared below belong to the way out alone.
    SimWorld::clearTrace();
    // The keys go to the window again once the import's boxes are gone.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QStringList unexpected;
    ModalDriver::SeenBox seen;
    // With an empty answer no action is queued for the question, so if it came it would fall to
    // rejectUnexpected below and fail the row through the unexpected list.
    if (!answer.isEmpty())
        ModalDriver::whenModalNamed(QStringLiteral("msgLeaveUnsaved"), ModalDriver::recordAndClick(&seen, answer));
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    switch (Way(way)) {
    case Way::Escape:
        press(Qt::Key_Escape);
        break;
    case Way::CloseButton:
        // QWidget::close() sends the same close event as the window's own button. Its result is
        // not looked at, as visibility is checked below.
        dialog.close();
        break;
    case Way::LeaveButton:
        QTest::mouseClick(button(&dialog, QStringLiteral("pbtnClose")), Qt::LeftButton);
        break;
    }
    // The second condition ends the wait as soon as a wrong box has been recorded, so the failure
    // names that box instead of being a mere timeout.
    if (!answer.isEmpty())
        QTRY_VERIFY(ModalDriver::allActionsRun() || !unexpected.isEmpty());
    // An empty answer gives false too: where no question comes, the window is expected to close.
    const bool stays = answer == QStringLiteral("Нет");
    QTRY_COMPARE(dialog.isVisible(), stays);
    // With Нет the window is visible all along, so the comparison above can pass at once. This
    // wait runs the event loop a little longer, so that a late box still reaches the unexpected
    // list.
    QTest::qWait(20);
    // The queued actions hold pointers to the locals unexpected and seen. They are dropped before
    // the comparisons, each of which returns from the function when it fails.
    ModalDriver::clearActions();

    QCOMPARE(unexpected, QStringList());
    if (!answer.isEmpty()) {
        QCOMPARE(seen.title, QStringLiteral("Параметры ККТ"));
        QCOMPARE(seen.text, QStringLiteral("Выйти без сохранения? Изменённых параметров: %1").arg(unsaved));
        // The button texts carry the mnemonic sign, while the answer column names the buttons
        // without it.
        QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет")}));
    }
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")), QStringList());
    // The calls show that nothing was written on the way out; this shows that the preparation left
    // the device alone as well, 42 being in the window only.
    QCOMPARE(deviceValue(ShopNumber).toInt(), 1);
    if (stays) {
        // As it was: the values still edited, to be saved or left later.
        QCOMPARE(qobject_cast<ParamsModel *>(tree(&dialog)->model())->unsavedCount(), unsaved);
        // Holds for each row answered Нет, since one edit, two edits, the import and the open
        // editor all give ShopNumber 42.
        QCOMPARE(valueIndex(&dialog, ShopNumber).data().toInt(), 42);
        QVERIFY(dialog.isActiveWindow());
        dialog.reject();
    } else {
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

// Escape pressed again or the close button while the question is open brings no second one; the
// answer to the one question decides.
void TestParamsLeaving::secondWayOutWhileAskedOpensNoSecondQuestion()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(dialogtest::edit(&dialog, ShopNumber, 42));
    // No answer is queued beforehand, so the key press has to return with the question still open.
    // A question that blocked inside it would never be answered.
    press(Qt::Key_Escape);
    QTRY_VERIFY(dialog.findChild<QMessageBox *>(QStringLiteral("msgLeaveUnsaved")));
    dialog.close();
    // A second box might be created only once the event loop runs, so it gets the time to appear
    // before the boxes are counted.
    QTest::qWait(20);
    QCOMPARE(dialog.findChildren<QMessageBox *>(QStringLiteral("msgLeaveUnsaved")).size(), 1);
    QVERIFY(dialog.isVisible());
    auto *question = dialog.findChild<QMessageBox *>(QStringLiteral("msgLeaveUnsaved"));
    // The box is already open and is clicked directly. This one answer has to settle both the
    // Escape and the close request.
    QTest::mouseClick(ModalDriver::findButton(question, QStringLiteral("Да")), Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
}

QTEST_MAIN(TestParamsLeaving)
#include "tst_params_leaving.moc"
