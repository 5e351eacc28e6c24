// The parameters window used with the keyboard alone and with a screen reader: no key but the
// save button's own writes to the device.
#include "ParamsDialogTest.h"
#include "support/AccessibilityWalk.h"
#include "support/KeyPresses.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QtTest>

using namespace KeyPresses;
using dialogtest::deviceValue;
using dialogtest::endOfTest;

namespace {

constexpr int ShopNumber = 1; // "Номер ККТ в магазине", an int kept in the device, 1 at start
constexpr int OfdTimeout = 2; // an int, 5000 at start
constexpr int ErrorBeep = 3;  // a check box, checked at start
constexpr int Rounding = 5;   // a list, key 0 at start
constexpr int TaxSystem = 6;  // a list that warns before a change
constexpr int Email = 8;      // the last row of the first section

// From the filter: Tab into the tree, open the first section, go to its first parameter.
void goToShopNumber(QTreeView *view)
{
    press(Qt::Key_Tab);
    view->setCurrentIndex(view->model()->index(0, 0));
    press(Qt::Key_Right); // opens the section
    press(Qt::Key_Down);
}

// Shown and active, the first section open and the tree with the focus.
bool showOnFirstSection(ZorvParamsDialog *dialog)
{
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog) || !mappingArrived(dialog))
        return false;
    QTreeView *view = tree(dialog);
    view->setFocus();
    view->expand(view->model()->index(0, 0));
    return true;
}

} // namespace

class TestParamsKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }
    void opensOnTheFilter();
    void editAndSaveByKeys_data();
    void editAndSaveByKeys();
    void keysThatWriteNothing_data();
    void keysThatWriteNothing();
    void movingOverRowsStepsNoValue_data();
    void movingOverRowsStepsNoValue();
    void typedCharacterOpensTheEditor();
    void toggledCheckBoxShowsAsChanged();
    void everyControlHasAName();
};

void TestParamsKeyboard::opensOnTheFilter()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(mappingArrived(&dialog));
    QCOMPARE(focusName(), QStringLiteral("leFilter"));
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
    QStringList visited{focusName()};
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Tab);
        visited << focusName();
    }
    QCOMPARE(visited, (QStringList{"leFilter", "treeParams", "pbtnImport", "pbtnExport", "pbtnApply", "pbtnClose"}));
    dialog.reject();
}

void TestParamsKeyboard::editAndSaveByKeys_data()
{
    QTest::addColumn<int>("openKey");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<int>("saved"); // the device's value after "Сохранить и выйти"
    QTest::newRow("Enter opens, Enter commits") << int(Qt::Key_Return) << int(Qt::Key_Return) << 7;
    QTest::newRow("F2 opens, keypad Enter commits") << int(Qt::Key_F2) << int(Qt::Key_Enter) << 7;
    QTest::newRow("Enter opens, Escape drops the edit") << int(Qt::Key_Return) << int(Qt::Key_Escape) << 1;
}

// A value edited and saved with the keys alone; only the save writes, and only what was committed.
void TestParamsKeyboard::editAndSaveByKeys()
{
    QFETCH(int, openKey);
    QFETCH(int, closeKey);
    QFETCH(int, saved);
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(mappingArrived(&dialog));
    QTreeView *view = tree(&dialog);
    goToShopNumber(view);
    const QModelIndex value = valueIndex(&dialog, ShopNumber);
    QTRY_COMPARE(value.data().toString(), QStringLiteral("1"));
    QCOMPARE(view->currentIndex().row(), value.row());

    press(Qt::Key(openKey));
    QWidget *editor = view->indexWidget(value);
    QVERIFY(editor);
    QVERIFY(editor->isAncestorOf(QApplication::focusWidget()) || editor->hasFocus());
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    press(Qt::Key(closeKey), closeKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QTRY_VERIFY(!view->indexWidget(value));
    QVERIFY(dialog.isVisible()); // Escape in the editor leaves the window open
    QCOMPARE(value.data().toString(), QString::number(saved));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    QCOMPARE(focusName(), QStringLiteral("treeParams"));

    QStringList unexpected;
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    pressMnemonic(button(&dialog, QStringLiteral("pbtnApply"))->text());
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(unexpected, QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), saved == 1 ? 0 : 1);
    QCOMPARE(deviceValue(ShopNumber).toInt(), saved);
}

void TestParamsKeyboard::keysThatWriteNothing_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer"); // to the question about the unsaved edit; empty: none may come
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter in the filter") << "leFilter" << int(Qt::Key_Return) << QString() << false;
    QTest::newRow("Enter on the save button") << "pbtnApply" << int(Qt::Key_Return) << QString() << false;
    QTest::newRow("Enter on a section") << "treeParams" << int(Qt::Key_Return) << QString() << false;
    QTest::newRow("Escape asks, Нет keeps the window") << "treeParams" << int(Qt::Key_Escape) << "Нет" << false;
    QTest::newRow("Escape in the filter asks, Да leaves without saving") << "leFilter" << int(Qt::Key_Escape) << "Да"
                                                                       << true;
}

// An edit is pending; none of these keys writes it.
void TestParamsKeyboard::keysThatWriteNothing()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(dialogtest::edit(&dialog, ShopNumber, 9));
    tree(&dialog)->setCurrentIndex(tree(&dialog)->model()->index(0, 0));
    dialog.findChild<QWidget *>(focus)->setFocus();

    QStringList unexpected;
    if (!answer.isEmpty())
        ModalDriver::whenModalNamed(QStringLiteral("msgLeaveUnsaved"), ModalDriver::clickButtonText(answer));
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 500);
    press(Qt::Key(key));
    QTest::qWait(50);
    if (!answer.isEmpty())
        QTRY_VERIFY(ModalDriver::allActionsRun() || !unexpected.isEmpty());

    QTRY_COMPARE(dialog.isVisible(), !closes);
    if (!closes)
        QTRY_COMPARE(focusName(), focus); // Нет: the window as it was
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")), QStringList());
    QCOMPARE(deviceValue(ShopNumber).toInt(), 1);
    ModalDriver::clearActions();
    QCOMPARE(unexpected, QStringList());
    dialog.reject();
}

void TestParamsKeyboard::movingOverRowsStepsNoValue_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("openKey"); // opens the first row's editor, which Escape then closes
    QTest::addColumn<int>("moveKey");
    QTest::newRow("F2, Escape, then Down over every row") << ShopNumber << int(Qt::Key_F2) << int(Qt::Key_Down);
    QTest::newRow("Enter, Escape, then Up over every row") << Email << int(Qt::Key_Return) << int(Qt::Key_Up);
    QTest::newRow("F2, Escape, then Page Down") << OfdTimeout << int(Qt::Key_F2) << int(Qt::Key_PageDown);
}

// The keys that move between rows step no value on their way (ints, check boxes, lists, texts),
// and "Сохранить и выйти" afterwards writes nothing.
void TestParamsKeyboard::movingOverRowsStepsNoValue()
{
    QFETCH(int, from);
    QFETCH(int, openKey);
    QFETCH(int, moveKey);
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    QVERIFY(showOnFirstSection(&dialog));
    QTreeView *view = tree(&dialog);
    const QModelIndex start = valueIndex(&dialog, from);
    QVERIFY(start.data().isValid());
    for (int number : {ShopNumber, OfdTimeout, ErrorBeep, Rounding, TaxSystem, Email})
        QVERIFY(valueIndex(&dialog, number).isValid());
    view->setCurrentIndex(start);

    press(Qt::Key(openKey));
    QVERIFY(view->indexWidget(start));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!view->indexWidget(start));
    QVERIFY(dialog.isVisible());
    QStringList unexpected;
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 500);
    QModelIndex passed = start;
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key(moveKey));
        QVERIFY2(!view->indexWidget(view->currentIndex()), qPrintable(view->currentIndex().siblingAtColumn(0).data().toString()));
        passed = view->currentIndex();
    }
    QVERIFY(passed != start);
    QTest::qWait(50);
    ModalDriver::clearActions();
    QCOMPARE(unexpected, QStringList());
    QCOMPARE(qobject_cast<ParamsModel *>(view->model())->unsavedCount(), 0);

    pressMnemonic(button(&dialog, QStringLiteral("pbtnApply"))->text());
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    QCOMPARE(deviceValue(OfdTimeout).toInt(), 5000);
    QCOMPARE(deviceValue(Rounding).toInt(), 0);
    QCOMPARE(deviceValue(ErrorBeep).toBool(), true);
}

// A digit typed on a value opens its editor with that digit in place of the value.
void TestParamsKeyboard::typedCharacterOpensTheEditor()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    QVERIFY(showOnFirstSection(&dialog));
    QTreeView *view = tree(&dialog);
    const QModelIndex value = valueIndex(&dialog, OfdTimeout);
    QCOMPARE(value.data().toInt(), 5000);
    view->setCurrentIndex(value);
    QVERIFY(!view->indexWidget(value));

    QTest::keyClicks(view, QStringLiteral("7"));
    QWidget *editor = view->indexWidget(value);
    QVERIFY(editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50"));
    press(Qt::Key_Return);
    QTRY_VERIFY(!view->indexWidget(value));
    QCOMPARE(value.data().toInt(), 750);
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    dialog.reject();
}

// Space on a check box toggles it, and the cell says it is changed in bold, as an edited value is,
// until the change is saved.
void TestParamsKeyboard::toggledCheckBoxShowsAsChanged()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    QVERIFY(showOnFirstSection(&dialog));
    QTreeView *view = tree(&dialog);
    const QModelIndex flag = valueIndex(&dialog, ErrorBeep);
    const QModelIndex number = valueIndex(&dialog, ShopNumber);
    QCOMPARE(flag.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!flag.data().isValid());
    QVERIFY(!flag.data(Qt::FontRole).value<QFont>().bold());
    view->setCurrentIndex(flag);

    press(Qt::Key_Space);
    QCOMPARE(flag.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(flag.data().toString(), QStringLiteral("изменено"));
    QVERIFY(flag.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!number.data(Qt::FontRole).value<QFont>().bold());
    // Toggled back, it still waits to be saved, as an edit back to the value read does.
    press(Qt::Key_Space);
    QCOMPARE(flag.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(flag.data().toString(), QStringLiteral("изменено"));
    QCOMPARE(qobject_cast<ParamsModel *>(view->model())->unsavedCount(), 1);
    QVERIFY(!view->indexWidget(flag));

    QStringList unexpected;
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(unexpected, QStringList());
    QVERIFY(!flag.data().isValid());
    QVERIFY(!flag.data(Qt::FontRole).value<QFont>().bold());
}

void TestParamsKeyboard::everyControlHasAName()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(mappingArrived(&dialog));
    tree(&dialog)->expand(tree(&dialog)->model()->index(0, 0));
    QVERIFY(valueIndex(&dialog, ShopNumber).isValid());
    const QStringList unnamed = AccessibilityWalk::unnamedControls(&dialog);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    QCOMPARE(AccessibilityWalk::repeatedMnemonics(&dialog), QStringList());
    QCOMPARE(AccessibilityWalk::spokenName(dialog.findChild<QLineEdit *>(QStringLiteral("leFilter"))),
             QStringLiteral("Поиск параметра"));
    QCOMPARE(AccessibilityWalk::spokenName(tree(&dialog)), QStringLiteral("Параметры устройства"));
    dialog.reject();
}

QTEST_MAIN(TestParamsKeyboard)
#include "tst_params_keyboard.moc"
