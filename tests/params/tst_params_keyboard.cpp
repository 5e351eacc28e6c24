// The parameters window used with the keyboard alone and with a screen reader: no key but the
// save button's own writes to the device.
#include "ParamsDialogTest.h"
#include "support/AccessibilityWalk.h"
#include "support/KeyPresses.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace KeyPresses;
using dialogtest::deviceValue;
using dialogtest::endOfTest;

namespace {

constexpr int ShopNumber = 1; // "Номер ККТ в магазине", an int kept in the device, 1 at start

// From the filter: Tab into the tree, open the first section, go to its first parameter.
void goToShopNumber(QTreeView *view)
{
    press(Qt::Key_Tab);
    view->setCurrentIndex(view->model()->index(0, 0));
    press(Qt::Key_Right); // opens the section
    press(Qt::Key_Down);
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
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter in the filter") << "leFilter" << int(Qt::Key_Return) << false;
    QTest::newRow("Enter on the save button") << "pbtnApply" << int(Qt::Key_Return) << false;
    QTest::newRow("Enter on a section") << "treeParams" << int(Qt::Key_Return) << false;
    QTest::newRow("Escape leaves without saving") << "treeParams" << int(Qt::Key_Escape) << true;
}

// An edit is pending; none of these keys writes it.
void TestParamsKeyboard::keysThatWriteNothing()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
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
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 500);
    press(Qt::Key(key));
    QTest::qWait(50);

    QCOMPARE(dialog.isVisible(), !closes);
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")), QStringList());
    QCOMPARE(deviceValue(ShopNumber).toInt(), 1);
    ModalDriver::clearActions();
    QCOMPARE(unexpected, QStringList());
    dialog.reject();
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
