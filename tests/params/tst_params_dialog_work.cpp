// The parameters dialog's driver work off the GUI thread: reading a section's values when it is
// shown, and the save's writes and commit; the buttons that would start other driver work wait
// meanwhile, and failures still reach the user.
#include "params/ParamsModel.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace dialogtest;

namespace {

constexpr int ShopNumber = 1;
constexpr int OfdTimeout = 46;

// Samples, while the model is busy, whether anything that would start driver work was usable.
class BusySampler
{
public:
    explicit BusySampler(QWidget *dialog) : m_dialog(dialog)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start();
    }

    int busySamples = 0;
    QStringList usableWhileBusy;

private:
    void sample()
    {
        auto *model = qobject_cast<ParamsModel *>(tree(m_dialog)->model());
        if (!model->isBusy())
            return;
        ++busySamples;
        for (const QString &name : {QStringLiteral("pbtnApply"), QStringLiteral("pbtnExport"), QStringLiteral("pbtnImport")}) {
            if (button(m_dialog, name)->isEnabled())
                usableWhileBusy << name;
        }
        const QCursor *cursor = QApplication::overrideCursor();
        if (!cursor || cursor->shape() != Qt::WaitCursor)
            usableWhileBusy << QStringLiteral("no busy cursor");
    }

    QWidget *m_dialog;
    QTimer m_timer;
};

bool allButtonsEnabled(QWidget *dialog)
{
    for (const QString &name : {QStringLiteral("pbtnApply"), QStringLiteral("pbtnExport"), QStringLiteral("pbtnImport")}) {
        if (!button(dialog, name)->isEnabled())
            return false;
    }
    return !QApplication::overrideCursor();
}

} // namespace

class TestParamsDialogWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void cleanup()
    {
        zorvsim_reset();
        QCOMPARE(endOfTest(), QStringList());
    }

    void expandedSectionIsReadOffTheGuiThread();
    void readThatCannotBeDoneIsShown();
    void closingWhileReadingWaitsForTheReadInFlightOnly();
    void cancelledReadingLeavesTheRestForLater();
    void saveWritesAndCommitsOffTheGuiThread_data();
    void saveWritesAndCommitsOffTheGuiThread();
};

void TestParamsDialogWork::expandedSectionIsReadOffTheGuiThread()
{
    ConnectedDevice device;
    HandleExecutor dialogExecutor(device.handle());
    ZorvParamsDialog dialog(dialogExecutor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SimWorld::clearTrace();
    zorvsim_set_trace_threads(1);
    zorvsim_set_delay("libzorv_read_device_setting", 30);
    QTreeView *view = tree(&dialog);
    const QModelIndex section = view->model()->index(0, 0);
    BusySampler sampler(&dialog);

    view->expand(section);
    // Not read yet: the cells paint empty and fill in as each value arrives.
    QVERIFY(!view->model()->index(0, 1, section).data().isValid());
    auto *model = qobject_cast<ParamsModel *>(view->model());
    QTRY_VERIFY_WITH_TIMEOUT(model->itemFor(view->model()->index(7, 0, section))->loaded(), 10000);
    QTRY_VERIFY(!model->isBusy());

    QVERIFY(sampler.busySamples > 0);
    QCOMPARE(sampler.usableWhileBusy, QStringList());
    QVERIFY(allButtonsEnabled(&dialog));
    const QStringList reads = device.world.calls(QStringLiteral("libzorv_read_device_setting"));
    QCOMPARE(reads.size(), 8);
    // Read from the top, as the user looks.
    QVERIFY2(device.world.calls(QStringLiteral("libzorv_set_param_int")).first().contains(QLatin1String("(65650, 1)")),
             qPrintable(device.world.calls(QStringLiteral("libzorv_set_param_int")).first()));
    QCOMPARE(callsOnGuiThread(device.world.calls()), QStringList());
    QCOMPARE(view->model()->index(0, 1, section).data().toString(), QStringLiteral("1"));
    dialog.reject();
}

// A value whose text the driver core reports as impossibly long: the row goes disabled and the
// user is told which parameters could not be read, in Russian.
void TestParamsDialogWork::readThatCannotBeDoneIsShown()
{
    ConnectedDevice device;
    HandleExecutor dialogExecutor(device.handle());
    ZorvParamsDialog dialog(dialogExecutor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    zorvsim_set_text_quirk("libzorv_get_param_str", ZORVSIM_TEXT_REPORT, 0x7fffffff);

    ModalDriver::SeenBox box;
    QStringList unexpected;
    ModalDriver::whenModal({ModalDriver::recordAndClick(&box, QStringLiteral("OK")), rejectUnexpected(&unexpected)});
    QTreeView *view = tree(&dialog);
    view->expand(view->model()->index(0, 0));
    QTRY_VERIFY(!box.title.isEmpty());

    QCOMPARE(box.title, QStringLiteral("Ошибка чтения параметров"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось прочитать параметры:\n- Телефон для справок (7): значение не прочитано: [-1] ")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("\n- Эл. почта отправителя чеков (8): значение не прочитано: [-1] ")),
             qPrintable(box.text));
    const QModelIndex phone = valueIndex(&dialog, 7);
    QVERIFY(!phone.flags().testFlag(Qt::ItemIsEnabled));
    QVERIFY(!phone.data().isValid());
    QCOMPARE(valueIndex(&dialog, ShopNumber).data().toString(), QStringLiteral("1"));
    QTRY_VERIFY(allButtonsEnabled(&dialog));
    QCOMPARE(unexpected, QStringList());
    dialog.reject();
}

void TestParamsDialogWork::closingWhileReadingWaitsForTheReadInFlightOnly()
{
    ConnectedDevice device;
    HandleExecutor dialogExecutor(device.handle());
    ZorvParamsDialog dialog(dialogExecutor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_read_device_setting", 100);
    auto *model = qobject_cast<ParamsModel *>(tree(&dialog)->model());
    // Escape as soon as the first read is under way.
    connect(model, &ParamsModel::busyChanged, &dialog, [&](bool busy) {
        if (busy)
            QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    });

    tree(&dialog)->expand(model->index(0, 0));
    QTRY_VERIFY(!dialog.isVisible());
    QTRY_VERIFY(!model->isBusy());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size(), 1);
    QVERIFY(!QApplication::overrideCursor());
}

// A long read shows the progress window; its "Отмена" stops the reads not begun, and the rows
// left empty are read when their section is opened again.
void TestParamsDialogWork::cancelledReadingLeavesTheRestForLater()
{
    ConnectedDevice device;
    HandleExecutor dialogExecutor(device.handle());
    ZorvParamsDialog dialog(dialogExecutor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_read_device_setting", 150);
    auto *model = qobject_cast<ParamsModel *>(tree(&dialog)->model());

    ModalDriver::SeenBox progress;
    QStringList unexpected;
    ModalDriver::whenModal({ModalDriver::recordAndClick(&progress, QStringLiteral("Отмена")), rejectUnexpected(&unexpected)});
    tree(&dialog)->expand(model->index(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!progress.title.isEmpty(), 10000);
    QTRY_VERIFY(!model->isBusy());

    QCOMPARE(progress.title, QStringLiteral("Чтение параметров"));
    const int read = device.world.calls(QStringLiteral("libzorv_read_device_setting")).size();
    QVERIFY2(read < 8, qPrintable(QString::number(read)));
    QVERIFY(dialog.isVisible());
    QVERIFY(allButtonsEnabled(&dialog));
    // Painting asks for nothing more meanwhile.
    const QModelIndex last = model->index(7, 1, model->index(0, 0));
    tree(&dialog)->viewport()->repaint();
    QVERIFY(!last.data().isValid());
    QTest::qWait(50);
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size(), read);
    QVERIFY(model->itemFor(last)->needsRead());

    zorvsim_set_delay("libzorv_read_device_setting", 0);
    tree(&dialog)->collapse(model->index(0, 0));
    tree(&dialog)->expand(model->index(0, 0));
    QCOMPARE(valueIndex(&dialog, 8).data().toString(), QStringLiteral("cheki@romashka.ru"));
    QCOMPARE(unexpected, QStringList());
    dialog.reject();
}

void TestParamsDialogWork::saveWritesAndCommitsOffTheGuiThread_data()
{
    QTest::addColumn<bool>("commitFails");
    QTest::addColumn<bool>("refuseWrite"); // of the first changed parameter
    QTest::addColumn<bool>("descriptionUnreadable");
    QTest::addColumn<QString>("failureTitle"); // empty: saved and closed
    QTest::addColumn<QString>("failureText");  // how the message begins
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("commits");

    QTest::newRow("saved") << false << false << false << QString() << QString() << 2 << 1;
    QTest::newRow("commit refused") << true << false << false << QStringLiteral("Ошибка применения настроек")
                                    << QStringLiteral("Не удалось применить настройки ККТ") << 2 << 1;
    QTest::newRow("commit refused, its description unreadable")
        << true << false << true << QStringLiteral("Ошибка сохранения параметров")
        << QStringLiteral("[-1] Драйвер сообщил недопустимую длину текста") << 2 << 1;
    QTest::newRow("write refused, its description unreadable: the parameter is named")
        << false << true << true << QStringLiteral("Ошибка сохранения параметров")
        << QStringLiteral("[-1] Не удалось записать параметр 1 - Номер ККТ в магазине: [-1] Драйвер сообщил") << 1 << 0;
}

void TestParamsDialogWork::saveWritesAndCommitsOffTheGuiThread()
{
    QFETCH(bool, commitFails);
    QFETCH(bool, refuseWrite);
    QFETCH(bool, descriptionUnreadable);
    QFETCH(QString, failureTitle);
    QFETCH(QString, failureText);
    QFETCH(int, writes);
    QFETCH(int, commits);

    ConnectedDevice device(defaultWorldWith([&](QJsonObject &d) {
        d.insert(QStringLiteral("commitFails"), commitFails);
        if (refuseWrite)
            d.insert(QStringLiteral("refuseWrite"), QJsonArray{ShopNumber});
    }));
    HandleExecutor dialogExecutor(device.handle());
    ZorvParamsDialog dialog(dialogExecutor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(edit(&dialog, ShopNumber, 42));
    QVERIFY(edit(&dialog, 2, 7000));
    SimWorld::clearTrace();
    zorvsim_set_trace_threads(1);
    zorvsim_set_delay("libzorv_write_device_setting", 40);
    if (descriptionUnreadable)
        zorvsim_set_text_quirk("libzorv_error_description", ZORVSIM_TEXT_REPORT, 0x7fffffff);
    BusySampler sampler(&dialog);
    bool treeDisabled = false;
    QTimer treeSampler;
    treeSampler.setInterval(5);
    connect(&treeSampler, &QTimer::timeout, [&] {
        if (qobject_cast<ParamsModel *>(tree(&dialog)->model())->isBusy() && !tree(&dialog)->isEnabled())
            treeDisabled = true;
    });
    treeSampler.start();

    ModalDriver::SeenBox box;
    QStringList unexpected;
    QList<ModalDriver::Action> answers;
    if (!failureTitle.isEmpty())
        answers << ModalDriver::recordAndClick(&box, commitFails && !descriptionUnreadable ? QStringLiteral("Cancel") : QStringLiteral("OK"));
    answers << rejectUnexpected(&unexpected);
    ModalDriver::whenModal(answers, 5000);
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);

    QCOMPARE(unexpected, QStringList());
    QCOMPARE(box.title, failureTitle);
    QVERIFY2(box.text.startsWith(failureText), qPrintable(box.text));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), writes);
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")).size(), commits);
    QCOMPARE(callsOnGuiThread(device.world.calls()), QStringList());
    QVERIFY(sampler.busySamples > 0);
    QCOMPARE(sampler.usableWhileBusy, QStringList());
    QVERIFY(treeDisabled);
    QCOMPARE(dialog.isVisible(), !failureTitle.isEmpty());
    if (failureTitle.isEmpty()) {
        QCOMPARE(deviceValue(ShopNumber).toInt(), 42);
        return;
    }
    // Still usable, the edits kept.
    QVERIFY(allButtonsEnabled(&dialog));
    QVERIFY(tree(&dialog)->isEnabled());
    QCOMPARE(valueIndex(&dialog, ShopNumber).data().toInt(), 42);
    QCOMPARE(deviceValue(ShopNumber).toInt(), 1);
    dialog.reject();
}

QTEST_MAIN(TestParamsDialogWork)
#include "tst_params_dialog_work.moc"
