// Passing over a value cell in the parameters dialog: a cell that becomes current opens no editor,
// and an editor the user opened and left as it showed the value stores nothing and asks nothing.
#include "params/ParamsModel.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace dialogtest;

namespace {

// Every parameter warns before a change; the list's description "Общий" is shared by keys 3 and 5,
// and the device holds key 5.
const char *const world = R"({"mapping": [{"section": "Все", "parameters": [
    {"number": 1, "name": "Число", "type": "int", "min": 1, "max": 99, "on_change_warning": "Точно?"},
    {"number": 2, "name": "Текст", "type": "string", "max_length": 3, "on_change_warning": "Точно?"},
    {"number": 3, "name": "Клише", "type": "string", "is_cliche": true, "max_length": 3, "on_change_warning": "Точно?"},
    {"number": 4, "name": "Список", "type": "list", "on_change_warning": "Точно?", "values": [
        {"key": 1, "description": "Один"}, {"key": 3, "description": "Общий"}, {"key": 5, "description": "Общий"}]},
    {"number": 5, "name": "Цвет", "type": "color", "on_change_warning": "Точно?"},
    {"number": 6, "name": "Флаг", "type": "bool", "on_change_warning": "Точно?"}]}],
    "devices": [{"model": 61, "name": "T", "serial": "1", "version": "1", "configuration": "1",
        "channel": {"port": 0, "comFile": "/dev/ttyS0"},
        "settings": {"1": 150, "2": {"type": "string", "value": "abcdef"},
                     "3": {"type": "string", "value": "⤊1⤊A"}, "4": 5,
                     "5": {"type": "color", "value": 16711680}, "6": {"type": "bool", "value": true}}}]})";

enum class Answer { None, Cancel, Ok }; // what the colour chooser gets while the editor is open

} // namespace

class TestParamsPassingOver : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }

    void passingOverStoresAndAsksNothing_data();
    void passingOverStoresAndAsksNothing();
};

void TestParamsPassingOver::passingOverStoresAndAsksNothing_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QVariant>("edit"); // stored (warning confirmed) before passing; invalid: none
    QTest::addColumn<int>("colour");

    QTest::newRow("int outside its limits, as read") << 1 << QVariant() << int(Answer::None);
    QTest::newRow("int, edited before") << 1 << QVariant(42) << int(Answer::None);
    QTest::newRow("text longer than its editor takes, as read") << 2 << QVariant() << int(Answer::None);
    QTest::newRow("text, edited before") << 2 << QVariant(QStringLiteral("xy")) << int(Answer::None);
    QTest::newRow("cliche longer than its editor takes, as read") << 3 << QVariant() << int(Answer::None);
    QTest::newRow("cliche, edited before") << 3 << QVariant(QStringLiteral("»A")) << int(Answer::None);
    QTest::newRow("list key sharing its description, as read") << 4 << QVariant() << int(Answer::None);
    QTest::newRow("list, edited before") << 4 << QVariant(QStringLiteral("Один")) << int(Answer::None);
    QTest::newRow("colour, chooser cancelled") << 5 << QVariant() << int(Answer::Cancel);
    QTest::newRow("colour, edited before, chooser accepted unchanged") << 5 << QVariant(0x00FF00) << int(Answer::Ok);
    QTest::newRow("bool, edited before") << 6 << QVariant(0) << int(Answer::None);
}

void TestParamsPassingOver::passingOverStoresAndAsksNothing()
{
    QFETCH(int, number);
    QFETCH(QVariant, edit);
    QFETCH(int, colour);

    ConnectedDevice device(QString::fromUtf8(world));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeView *view = tree(&dialog);
    const QModelIndex index = valueIndex(&dialog, number);
    ParamsModelItem *item = qobject_cast<ParamsModel *>(view->model())->itemFor(index);
    QVERIFY(item->loaded());
    view->expand(index.parent());
    if (edit.isValid()) {
        ModalDriver::whenModal(ModalDriver::clickButtonText(QStringLiteral("Yes")));
        QVERIFY(view->model()->setData(index, edit, number == 6 ? Qt::CheckStateRole : Qt::EditRole));
        QVERIFY(ModalDriver::allActionsRun());
    }
    const QVariant value = item->data(ValueRole);
    const QVariant key = index.data(ListKeyRole);
    QSignalSpy stores(view->model(), &QAbstractItemModel::dataChanged);

    QStringList unexpected;
    // Answered from the event loop, not from inside the helper, so that a question the answer
    // brings up (should passing ask one) reaches the helper too instead of waiting for ever.
    if (colour != int(Answer::None)) {
        const ModalDriver::Action answer = colour == int(Answer::Cancel) ? ModalDriver::reject()
                                                                          : ModalDriver::clickButtonText(QStringLiteral("OK"));
        ModalDriver::whenModal([answer](QWidget *modal) { QTimer::singleShot(0, modal, [answer, modal] { answer(modal); }); });
    }
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    view->setFocus();
    view->setCurrentIndex(index);
    QTest::qWait(20);
    QVERIFY(!view->indexWidget(index));
    QTest::keyClick(view, Qt::Key_F2);
    if (colour != int(Answer::None))
        QTRY_VERIFY(!view->indexWidget(index));
    else if (number != 6)
        QVERIFY(view->indexWidget(index));
    view->setCurrentIndex(index.siblingAtColumn(0));
    QTest::qWait(50);

    QVERIFY(!view->indexWidget(index));
    QCOMPARE(unexpected, QStringList());
    // The other rows of the section are read meanwhile; this cell must see nothing stored.
    for (const QList<QVariant> &store : stores)
        QVERIFY(store.at(0).toModelIndex().row() != index.row());
    QCOMPARE(item->data(ValueRole), value);
    QCOMPARE(index.data(ListKeyRole), key);
    QCOMPARE(item->changed(), edit.isValid());
    if (number == 4 && !edit.isValid())
        QCOMPARE(key.toInt(), 5);
    dialog.reject();
}

QTEST_MAIN(TestParamsPassingOver)
#include "tst_params_passing_over.moc"
