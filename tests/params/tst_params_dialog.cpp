// The parameters dialog on the simulated driver core: its form, saving, the locally-stored-settings
// warning, leaving without saving and the Export menu.
#include "params/ParamsModel.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include "driver/DriverCalls.h"
#include "driver/Settings.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QAbstractItemModelTester>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <functional>

using namespace dialogtest;

namespace {

// Parameters of the default world's first device (model 61 on /dev/ttyS0).
constexpr int ShopNumber = 1;          // "int", kept in the device, value 1
constexpr int OfdTimeout = 46;         // "int", kept locally, value 30000
// The warning about locally kept settings lists the parameter by this name with its number after
// it in brackets.
const QString OfdTimeoutName = QStringLiteral("Таймаут соединения с ОФД, мс");

} // namespace

// Each test connects to a simulated device of its own and opens the dialog on it. Answers to modal
// windows are queued before the click or key that brings them up, since such a window holds up the
// test until it closes. Results are then checked both in the dialog and in the driver calls that
// the simulated world recorded.
class TestParamsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opensCollapsedAndReadsOnlyWhatIsShown();
    void exportMenuOffersJsonFirst_data();
    void exportMenuOffersJsonFirst();
    void saveWithoutLocalChangesClosesSilently_data();
    void saveWithoutLocalChangesClosesSilently();
    void localChangeWarnsBeforeClosing_data();
    void localChangeWarnsBeforeClosing();
    void failedCommitKeepsDialogOpen();
    void leavingWithoutSavingDiscardsEdits_data();
    void leavingWithoutSavingDiscardsEdits();
    void enterPressesNoButton_data();
    void enterPressesNoButton();
};

void TestParamsDialog::initTestCase()
{
    // A platform theme named by the environment could bring native file dialogs, which the
    // modal helper cannot answer; the offscreen platform has none of its own.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// Each complaint that endOfTest() returns is a string in the list, so one entry is enough to fail
// the test.
void TestParamsDialog::cleanup()
{
    QCOMPARE(endOfTest(), QStringList());
}

void TestParamsDialog::opensCollapsedAndReadsOnlyWhatIsShown()
{
    // Declared before the dialog so that it is destroyed after it: the dialog works through this
    // device's executor.
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    // The tree is filled after the dialog is shown, so the model and its rows can be used only
    // once this has returned true.
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Watches the model for inconsistent signals and indexes during the rest of the test and
    // reports them as test failures, which covers the rows changing as values arrive.
    QAbstractItemModelTester tester(tree(&dialog)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Параметры ККТ"));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(button(&dialog, QStringLiteral("pbtnImport"))->text(), QStringLiteral("&Импорт"));
    QCOMPARE(button(&dialog, QStringLiteral("pbtnExport"))->text(), QStringLiteral("&Экспорт"));
    QCOMPARE(button(&dialog, QStringLiteral("pbtnApply"))->text(), QStringLiteral("&Сохранить и выйти"));
    QCOMPARE(button(&dialog, QStringLiteral("pbtnClose"))->text(), QStringLiteral("Вы&йти без сохранения"));
    QTreeView *view = tree(&dialog);
    QCOMPARE(view->columnWidth(0), 300);
    // Editing starts only at the user's word; moving the current row opens no editor.
    QCOMPARE(view->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                       | QAbstractItemView::AnyKeyPressed);
    QCOMPARE(view->model()->rowCount(), 4);
    // The mapping is fetched from the driver just once for the whole dialog.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_util_mapping")).size(), 1);

    // The first device parameter is read when its section is first shown, not before.
    QVERIFY(!view->isExpanded(view->model()->index(0, 0)));
    // With the sections collapsed, no value has been asked of the device yet.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
    view->expand(view->model()->index(0, 0));
    // Expanding starts the reading, but the calls come later through the event loop, hence the
    // repeated check.
    QTRY_VERIFY(!device.world.calls(QStringLiteral("libzorv_read_device_setting")).isEmpty());
    QCOMPARE(valueIndex(&dialog, ShopNumber).data().toString(), QStringLiteral("1"));
}

// The entry is the position in the menu, so the rows also fix the order, with JSON before CSV.
void TestParamsDialog::exportMenuOffersJsonFirst_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<QStringList>("filters");

    QTest::newRow("first entry: JSON") << 0 << QStringLiteral("Как JSON (для драйвера)")
                                       << QStringLiteral("ЗОРВ-Ф_01_1_2_3.json")
                                       << QStringList{QStringLiteral("Файл JSON (*.json)"), QStringLiteral("Все файлы (*.*)")};
    QTest::newRow("second entry: CSV") << 1 << QStringLiteral("Как CSV (для JPOS/OPOS)")
                                       << QStringLiteral("ЗОРВ-Ф_01_1_2_3.csv")
                                       << QStringList{QStringLiteral("Файл CSV (*.csv)"), QStringLiteral("Все файлы (*.*)")};
}

void TestParamsDialog::exportMenuOffersJsonFirst()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(QString, proposedName);
    QFETCH(QStringList, filters);

    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QMenu *menu = button(&dialog, QStringLiteral("pbtnExport"))->menu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QAction *action = menu->actions().at(entry);
    QCOMPARE(action->text(), text);

    // Choosing the entry asks for the file to export to; cancelling it writes nothing.
    ModalDriver::SeenFileDialog seen;
    QStringList unexpected;
    // The empty path cancels the file dialog. The second action is for anything that opens after
    // it, such as an error box, and puts it on record instead of leaving the test stuck.
    ModalDriver::whenModal({ModalDriver::answerFileDialog(QString(), &seen), rejectUnexpected(&unexpected)});
    action->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, QStringLiteral("Экспорт настроек в файл"));
    QCOMPARE(seen.acceptMode, int(QFileDialog::AcceptSave));
    QCOMPARE(seen.proposedName, proposedName);
    QCOMPARE(seen.nameFilters, filters);
    QCOMPARE(unexpected, QStringList());
    QVERIFY(dialog.isVisible());
    // Cancelling comes before any value is read, so backing out of an export costs no reads of the
    // device.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
}

void TestParamsDialog::saveWithoutLocalChangesClosesSilently_data()
{
    QTest::addColumn<int>("changedNumber");
    QTest::addColumn<int>("writes");

    // The 0 means that no parameter is edited, and the test skips its edit and its final value
    // check on it.
    QTest::newRow("nothing changed") << 0 << 0;
    QTest::newRow("a parameter kept in the device changed") << ShopNumber << 1;
}

void TestParamsDialog::saveWithoutLocalChangesClosesSilently()
{
    QFETCH(int, changedNumber);
    QFETCH(int, writes);

    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    if (changedNumber)
        QVERIFY(edit(&dialog, changedNumber, 7));
    // Drops the calls made while loading and editing, so the counts below are those of saving
    // alone.
    SimWorld::clearTrace();

    QStringList unexpected;
    // Saving should ask nothing here; a window that comes up all the same is rejected and noted,
    // and the comparison after the click shows it.
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);

    QCOMPARE(unexpected, QStringList());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The commit is made once in both rows, even when there was nothing to write.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")).size(), 1);
    // One changed parameter means one write; the unchanged ones are not written again.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), writes);
    if (changedNumber)
        QCOMPARE(deviceValue(changedNumber).toInt(), 7);
}

// The answer decides what follows the warning: no file dialog, one that is cancelled, or one that
// saves a file.
void TestParamsDialog::localChangeWarnsBeforeClosing_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("fileSuffix"); // of the export's file dialog; empty: none expected
    QTest::addColumn<bool>("saveFile");

    QTest::newRow("Не выгружать") << QStringLiteral("Не выгружать") << QString() << false;
    QTest::newRow("Выгрузить JSON, file dialog cancelled") << QStringLiteral("Выгрузить JSON") << QStringLiteral("json") << false;
    QTest::newRow("Выгрузить CSV, file dialog cancelled") << QStringLiteral("Выгрузить CSV") << QStringLiteral("csv") << false;
    QTest::newRow("Выгрузить JSON, file saved") << QStringLiteral("Выгрузить JSON") << QStringLiteral("json") << true;
}

void TestParamsDialog::localChangeWarnsBeforeClosing()
{
    QFETCH(QString, answer);
    QFETCH(QString, fileSuffix);
    QFETCH(bool, saveFile);

    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(edit(&dialog, OfdTimeout, 15000));

    QTemporaryDir dir;
    // With saveFile false the path stays empty, which makes the file dialog's action cancel it.
    const QString path = saveFile ? dir.filePath(QStringLiteral("export.") + fileSuffix) : QString();
    ModalDriver::SeenBox box;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool escapeIgnored = false;
    ModalDriver::SeenFileDialog file;
    QStringList unexpected;
    // The first action does more than record and click: it notes the icon and tries Escape while
    // the box is open, then hands the same window to the usual recording action.
    QList<ModalDriver::Action> actions{[&](QWidget *modal) {
        if (auto *messageBox = qobject_cast<QMessageBox *>(modal))
            icon = messageBox->icon();
        // The user has to pick one of the three answers.
        QTest::keyClick(modal, Qt::Key_Escape);
        // A box that took Escape as an answer would be hidden by now.
        escapeIgnored = modal->isVisible();
        ModalDriver::recordAndClick(&box, answer)(modal);
    }};
    // The file dialog's answer is queued only where one should come. In the other row a file
    // dialog would fall to rejectUnexpected() and fail the test.
    if (!fileSuffix.isEmpty())
        actions << ModalDriver::answerFileDialog(path, &file);
    actions << rejectUnexpected(&unexpected);
    ModalDriver::whenModal(actions);
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);

    QCOMPARE(box.title, QStringLiteral("Предупреждение"));
    QCOMPARE(box.text,
             QStringLiteral("Были изменены значения следующих настроек:\n- %1 (46)\n\n"
                            "Эти настройки не записываются в ККТ, их хранит драйвер локально в домашнем каталоге "
                            "текущего пользователя\n\n"
                            "При подключении ККТ к другому рабочему месту рекомендуется выгрузить настройки в "
                            "CSV/JSON, а после загрузить их обратно на новом рабочем месте")
                 .arg(OfdTimeoutName));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(box.buttons.size(), 3);
    for (const QString &b : {QStringLiteral("Выгрузить JSON"), QStringLiteral("Выгрузить CSV"), QStringLiteral("Не выгружать")})
        QVERIFY2(box.buttons.contains(b), qPrintable(b));
    QVERIFY(escapeIgnored);
    // The file dialog must appear exactly when the answer was one of the two exports.
    QCOMPARE(file.shown, !fileSuffix.isEmpty());
    if (file.shown)
        QVERIFY2(file.proposedName.endsWith(QLatin1Char('.') + fileSuffix), qPrintable(file.proposedName));
    QCOMPARE(unexpected, QStringList());

    // The values were committed before the warning, and the dialog closes whatever the answer.
    QCOMPARE(deviceValue(OfdTimeout).toInt(), 15000);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    if (saveFile) {
        QFile exported(path);
        QVERIFY2(exported.open(QIODevice::ReadOnly), qPrintable(path + QLatin1Char(' ') + exported.errorString()));
        // Looks for the edited 15000, not the former 30000, so the file has to hold the values
        // just saved. The match includes the spaces around the colon.
        QVERIFY(exported.readAll().contains("\"46\" : 15000"));
    }
}

void TestParamsDialog::failedCommitKeepsDialogOpen()
{
    // The device is the default one except that its commit fails, so the edit goes through as
    // usual and the error comes when saving.
    ConnectedDevice device(defaultWorldWith([](QJsonObject &d) { d.insert(QStringLiteral("commitFails"), true); }));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(edit(&dialog, OfdTimeout, 15000));

    ModalDriver::SeenBox box;
    QStringList unexpected;
    ModalDriver::whenModal({ModalDriver::recordAndClick(&box, QStringLiteral("Cancel")), rejectUnexpected(&unexpected)});
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);

    // No locally-stored-settings warning: nothing was saved.
    QCOMPARE(box.title, QStringLiteral("Ошибка применения настроек"));
    // A warning about locally kept settings after the error box would be listed here.
    QCOMPARE(unexpected, QStringList());
    QVERIFY(dialog.isVisible());
    // The edit stays in the dialog while the device keeps 30000, so the user can try again without
    // typing the value anew.
    QCOMPARE(valueIndex(&dialog, OfdTimeout).data().toInt(), 15000);
    QCOMPARE(deviceValue(OfdTimeout).toInt(), 30000);
    dialog.reject();
}

// Pressing the button already says that nothing is to be saved, so no question follows. Escape can
// be pressed by accident and has to be confirmed; its question counts the two edits made below.
void TestParamsDialog::leavingWithoutSavingDiscardsEdits_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<QString>("asked"); // the question answered "Да"; empty: none may come

    QTest::newRow("Выйти без сохранения") << false << QString();
    QTest::newRow("Escape, answered Да") << true << QStringLiteral("Выйти без сохранения? Изменённых параметров: 2");
}

void TestParamsDialog::leavingWithoutSavingDiscardsEdits()
{
    QFETCH(bool, byEscape);
    QFETCH(QString, asked);

    ConnectedDevice device;
    {
        // Lives in a block of its own so that it is destroyed before the driver calls are checked,
        // and a write made on destruction would be caught too.
        ZorvParamsDialog dialog(device.executor());
        dialog.show();
        QVERIFY(mappingArrived(&dialog));
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(edit(&dialog, ShopNumber, 42));
        QVERIFY(edit(&dialog, OfdTimeout, 15000));
        QCOMPARE(valueIndex(&dialog, ShopNumber).data().toInt(), 42);

        QStringList unexpected;
        ModalDriver::SeenBox seen;
        // Queued ahead of the catch-all, so the expected question is answered and anything after
        // it is noted as unexpected.
        if (!asked.isEmpty())
            ModalDriver::whenModal(ModalDriver::recordAndClick(&seen, QStringLiteral("Да")));
        ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
        if (byEscape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(button(&dialog, QStringLiteral("pbtnClose")), Qt::LeftButton);

        QTRY_VERIFY(!dialog.isVisible());
        // Where no question is expected both sides are empty, since nothing was recorded.
        QCOMPARE(seen.text, asked);
        QCOMPARE(unexpected, QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Neither a write nor a commit may have reached the driver, from the editing or from the
    // leaving.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")), QStringList());

    // A second dialog on the same device has to start from the stored 1 and 30000, with no trace
    // of 42 and 15000.
    ZorvParamsDialog again(device.executor());
    QCOMPARE(valueIndex(&again, ShopNumber).data().toInt(), 1);
    QCOMPARE(valueIndex(&again, OfdTimeout).data().toInt(), 30000);
}

// Enter is tried in the two places where a dialog could pass it on to a default button: an open
// editor and the tree itself.
void TestParamsDialog::enterPressesNoButton_data()
{
    QTest::addColumn<bool>("editing");

    QTest::newRow("in a value editor") << true;
    QTest::newRow("on a row of the tree") << false;
}

// Enter finishes editing a value; it must not import, export or save behind the user's back.
void TestParamsDialog::enterPressesNoButton()
{
    QFETCH(bool, editing);

    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeView *view = tree(&dialog);
    view->setFocus();
    const QModelIndex index = valueIndex(&dialog, ShopNumber);
    view->expand(index.parent());
    // Makes the name cell current, so in the row without editing the key goes to the tree and not
    // to a value editor.
    view->setCurrentIndex(index.siblingAtColumn(0));
    if (editing) {
        view->edit(index);
        // The keys below go to whichever widget has the focus, so the test waits until that is the
        // spin box.
        QTRY_VERIFY(qobject_cast<QAbstractSpinBox *>(QApplication::focusWidget()));
        // Selects the old 1, so that typing gives 42 and not a number with both in it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
    }

    QStringList unexpected;
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    // A button clicked by Enter runs its modal work inside the key press.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1String("; "))));
    QVERIFY(dialog.isVisible());
    // An accidental save would show up here even if it had left the dialog open.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")), QStringList());
    // Enter still has to do its proper work of storing the number, which happens a little after
    // the key press.
    if (editing)
        QTRY_COMPARE(index.data().toInt(), 42);
    dialog.reject();
}

QTEST_MAIN(TestParamsDialog)
#include "tst_params_dialog.moc"
