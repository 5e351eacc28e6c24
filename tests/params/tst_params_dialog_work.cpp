// The parameters dialog's driver work off the GUI thread: reading a section's values when it is
// shown, and the save's writes and commit; the buttons that would start other driver work wait
// meanwhile, and failures still reach the user.
#include "params/ParamsModel.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace dialogtest;

namespace {

// Number of the parameter the tests use as their probe: in the default world it holds 1, and the
// save test changes it to 42.
constexpr int ShopNumber = 1;
constexpr int OfdTimeout = 46;

// Samples, while the model is busy, whether anything that would start driver work was usable.
class BusySampler
{
public:
    // Samples come from a timer on the GUI thread, so they are taken only while that thread runs
    // its event loop. If driver work blocked the thread, no tick would fall inside the busy time
    // and busySamples would stay 0. The dialog is not owned and must outlive the sampler, so
    // declare the sampler after it.
    explicit BusySampler(QWidget *dialog) : m_dialog(dialog)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start();
    }

    // Ticks that found the model busy. Check that it is above 0 before relying on an empty
    // usableWhileBusy, which would also be empty if no tick had met the busy time.
    int busySamples = 0;
    QStringList usableWhileBusy;

private:
    void sample()
    {
        // Looked up on each tick through the tree, so the sampler holds no pointer to the model.
        auto *model = qobject_cast<ParamsModel *>(tree(m_dialog)->model());
        if (!model->isBusy())
            return;
        ++busySamples;
        // A button found enabled is added on every such tick, so a name can stand in the list many
        // times; the tests only ask that the list is empty.
        for (const QString &name : {QStringLiteral("pbtnApply"), QStringLiteral("pbtnExport"), QStringLiteral("pbtnImport")}) {
            if (button(m_dialog, name)->isEnabled())
                usableWhileBusy << name;
        }
        // Qt returns null when no override cursor is set. A missing cursor and one of another
        // shape are both noted as a failure in the same list as the buttons.
        const QCursor *cursor = QApplication::overrideCursor();
        if (!cursor || cursor->shape() != Qt::WaitCursor)
            usableWhileBusy << QStringLiteral("no busy cursor");
    }

    QWidget *m_dialog;
    QTimer m_timer;
};

// The idle counterpart of BusySampler's check: the same three buttons are usable again and the
// busy cursor has been taken off.
bool allButtonsEnabled(QWidget *dialog)
{
    for (const QString &name : {QStringLiteral("pbtnApply"), QStringLiteral("pbtnExport"), QStringLiteral("pbtnImport")}) {
        if (!button(dialog, name)->isEnabled())
            return false;
    }
    return !QApplication::overrideCursor();
}

} // namespace

// Each test makes its own ConnectedDevice first and the dialog after it. The dialog works through
// the device's executor, and the reverse order of destruction takes the dialog away before the
// device. Keep that order in new tests.
class TestParamsDialogWork : public QObject
{
    Q_OBJECT

private slots:
    // With Qt's own dialogs instead of the platform's, message boxes are ordinary widgets that the
    // test can find, read and click.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void cleanup()
    {
        // Runs after every data row as well as every plain test. Most tests leave their delays,
        // text quirks and thread tracing set, so the simulator is reset here before the next one
        // begins.
        zorvsim_reset();
        QCOMPARE(endOfTest(), QStringList());
    }

    void opensBeforeItsMappingComesAndFillsInAfter();
    // QtTest pairs a test with the slot of the same name ending in _data: that one fills the
    // table, then the test runs once per row.
    void pressDuringTheLoadActsOnTheTree_data();
    void pressDuringTheLoadActsOnTheTree();
    void failedMappingReadIsShown_data();
    void failedMappingReadIsShown();
    void batchedReadsDeliverEachValueOnceToItsRow_data();
    void batchedReadsDeliverEachValueOnceToItsRow();
    void reopenedDialogReadsItsFirstScreenOnly();
    void expandedSectionIsReadOffTheGuiThread();
    void readThatCannotBeDoneIsShown();
    void closingWhileReadingWaitsForTheReadInFlightOnly();
    void cancelledReadingLeavesTheRestForLater();
    void saveWritesAndCommitsOffTheGuiThread_data();
    void saveWritesAndCommitsOffTheGuiThread();
};

// A world with one member of its own set.
QString withWorldMember(const QString &world, const QString &key, const QJsonValue &value)
{
    // An existing member of that name is replaced. Text that does not parse as a JSON object gives
    // an empty object, so the result would then hold the new member alone.
    QJsonObject object = QJsonDocument::fromJson(world.toUtf8()).object();
    object.insert(key, value);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QLabel *mappingNotice(QWidget *dialog)
{
    // Found by object name, so a label renamed in the dialog must be renamed here too.
    return dialog->findChild<QLabel *>(QStringLiteral("lblMappingState"));
}

// A slow mapping: the window is there at once, saying that the description loads; the tree
// replaces the notice.
void TestParamsDialogWork::opensBeforeItsMappingComesAndFillsInAfter()
{
    ConnectedDevice device;
    zorvsim_set_trace_threads(1);
    // Set before the dialog is made, because the dialog asks for its mapping by itself; set later,
    // the delay could miss the call and the checks on the loading state would have nothing to look
    // at.
    zorvsim_set_delay("libzorv_util_mapping", 400);
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // From here to the wait for the mapping, everything describes the loading state: notice shown,
    // tree hidden and without rows, executor busy. A widget counts as visible only when its window
    // is shown, hence the wait for exposure before this.
    QVERIFY(mappingNotice(&dialog)->isVisible());
    QCOMPARE(mappingNotice(&dialog)->text(), QStringLiteral("Загрузка описания параметров..."));
    QVERIFY(!tree(&dialog)->isVisible());
    QCOMPARE(tree(&dialog)->model()->rowCount(), 0);
    QVERIFY(device.executor().isBusy());

    QVERIFY(mappingArrived(&dialog));
    QVERIFY(tree(&dialog)->isVisible());
    QVERIFY(!mappingNotice(&dialog)->isVisible());
    // The top-level rows are the sections; the default world describes four of them.
    QCOMPARE(tree(&dialog)->model()->rowCount(), 4);
    QVERIFY(allButtonsEnabled(&dialog));
    // Empty means that no recorded driver call ran on the GUI thread. It relies on thread tracing
    // having been switched on before the dialog was made.
    QCOMPARE(callsOnGuiThread(device.world.calls()), QStringList());
    QCOMPARE(valueIndex(&dialog, ShopNumber).data().toString(), QStringLiteral("1"));
    dialog.reject();
}

void TestParamsDialogWork::pressDuringTheLoadActsOnTheTree_data()
{
    // The second press, given as a button's object name or as "Escape". The first press is the
    // same in every row: pbtnApply.
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("commits");
    // Both presses ask for a save, yet only one commit may reach the driver and the dialog may
    // finish only once.
    QTest::newRow("Сохранить и выйти twice: one save") << QStringLiteral("pbtnApply") << int(QDialog::Accepted) << 1;
    QTest::newRow("Сохранить и выйти, then Escape: nothing saved") << QStringLiteral("Escape") << int(QDialog::Rejected) << 0;
    QTest::newRow("Сохранить и выйти, then Закрыть: nothing saved") << QStringLiteral("pbtnClose") << int(QDialog::Rejected) << 0;
}

// A press while the mapping loads waits for the tree, then acts once; a way out taken meanwhile
// wins over it.
void TestParamsDialogWork::pressDuringTheLoadActsOnTheTree()
{
    QFETCH(QString, then);
    QFETCH(int, result);
    QFETCH(int, commits);
    ConnectedDevice device;
    zorvsim_set_delay("libzorv_util_mapping", 400);
    ZorvParamsDialog dialog(device.executor());
    // A list and not a flag, so that a dialog finishing twice fails the comparison with the single
    // expected code.
    QList<int> ends;
    connect(&dialog, &QDialog::finished, [&ends](int code) { ends << code; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    bool pressedWhileLoading = false;
    // The second press is armed before the first click is made, so it comes 50 ms later even if
    // that click runs its own event loop and does not return until the mapping is there.
    QTimer::singleShot(50, &dialog, [&] {
        QTimer::singleShot(50, &dialog, [&] {
            // Only noted here and checked at the end, since QVERIFY in a lambda would leave just
            // the lambda. Without this, a mapping that arrived before the second press would let
            // the test pass without testing anything.
            pressedWhileLoading = mappingNotice(&dialog)->isVisible();
            if (then == QLatin1String("Escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                button(&dialog, then)->click();
        });
        button(&dialog, QStringLiteral("pbtnApply"))->click();
    });
    // Both are needed: the dialog may finish while driver work is still under way, and the commits
    // can be counted only after that work has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty() && !device.executor().isBusy(), 10000);
    device.executor().waitUntilIdle();
    zorvsim_set_delay("libzorv_util_mapping", 0);

    QVERIFY(pressedWhileLoading);
    QCOMPARE(ends, QList<int>{result});
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")).size(), commits);
}

void TestParamsDialogWork::failedMappingReadIsShown_data()
{
    // The two rows fail at different places: in the first the driver call itself returns error 7,
    // in the second the call succeeds and its text is rejected afterwards.
    QTest::addColumn<QString>("world");
    QTest::addColumn<bool>("mappingFails");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the driver core cannot make it")
        << QString() << true << QStringLiteral("Не удалось прочитать описание параметров: [7] Нет связи с сервером");
    // The text is valid JSON, so parsing alone does not catch it; it is refused for being an
    // object where a list of sections is wanted. The code shown is then -1, not one from the
    // driver.
    QTest::newRow("an object instead of the sections")
        << withWorldMember(defaultWorldWith([](QJsonObject &) {}), QStringLiteral("mappingText"), QStringLiteral(R"({"a": 1})"))
        << false
        << QStringLiteral("Не удалось прочитать описание параметров: [-1] Описание параметров ККТ от драйвера не читается: "
                          "вместо списка разделов пришёл объект");
}

// Not an empty window: the reason stands where the tree would be, and nothing is offered that
// would work on a tree; leaving still works.
void TestParamsDialogWork::failedMappingReadIsShown()
{
    QFETCH(QString, world);
    QFETCH(bool, mappingFails);
    QFETCH(QString, shown);
    ConnectedDevice device(world);
    if (mappingFails)
        zorvsim_fail("libzorv_util_mapping", 7, "Нет связи с сервером", 1, 1);
    // The failure has to be in place by now, as the dialog starts reading the mapping without
    // being asked.
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));

    QVERIFY(mappingNotice(&dialog)->isVisible());
    QCOMPARE(mappingNotice(&dialog)->text(), shown);
    // The message carries text that comes from the driver. As plain text it is shown literally,
    // and anything in it that looks like markup is not interpreted.
    QCOMPARE(mappingNotice(&dialog)->textFormat(), Qt::PlainText);
    QVERIFY(!tree(&dialog)->isVisible());
    for (const QString &name : {QStringLiteral("pbtnApply"), QStringLiteral("pbtnExport"), QStringLiteral("pbtnImport")})
        QVERIFY2(!button(&dialog, name)->isEnabled(), qPrintable(name));
    QVERIFY(!dialog.findChild<QAction *>(QStringLiteral("actionExportJson"))->isEnabled());
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("leFilter"))->isEnabled());
    // Without a mapping there are no rows, so no value may be asked of the device either.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnClose")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

namespace {

// Together 120 parameters, numbered straight through the sections: 1 to 40, 41 to 80, 81 to 120.
constexpr int kSections = 3;
constexpr int kPerSection = 40;

// Sections of int parameters, each holding ten times its number.
QString manyParametersWorld()
{
    const QString world = defaultWorldWith([](QJsonObject &device) {
        QJsonObject settings;
        // The value follows from the number, so one delivered to the wrong row shows at once:
        // parameter 41 must read 410 and nothing else.
        for (int n = 1; n <= kSections * kPerSection; ++n)
            settings.insert(QString::number(n), QJsonObject{{"type", "int"}, {"value", n * 10}});
        device.insert(QStringLiteral("settings"), settings);
    });
    QJsonArray sections;
    for (int s = 0; s < kSections; ++s) {
        QJsonArray parameters;
        for (int p = 1; p <= kPerSection; ++p) {
            // s counts from 0 and p from 1: the first parameter of the second section is 1 * 40 +
            // 1 = 41, the last of the third is 2 * 40 + 40 = 120.
            const int n = s * kPerSection + p;
            parameters.append(QJsonObject{{"number", n}, {"name", QStringLiteral("Параметр %1").arg(n)}, {"type", "int"}});
        }
        sections.append(QJsonObject{{"section", QStringLiteral("Раздел %1").arg(s + 1)}, {"parameters", parameters}});
    }
    return withWorldMember(world, QStringLiteral("mapping"), sections);
}

} // namespace

void TestParamsDialogWork::batchedReadsDeliverEachValueOnceToItsRow_data()
{
    // The text selects a branch in the test, and its words also decide whether the reads are
    // slowed. A new action that must catch the model busy needs "while" in its text, or its own
    // case where the delay is set.
    QTest::addColumn<QString>("action");
    QTest::newRow("expand") << QStringLiteral("expand");
    QTest::newRow("scroll") << QStringLiteral("scroll");
    QTest::newRow("expand while reading") << QStringLiteral("expand while reading");
    QTest::newRow("filter") << QStringLiteral("filter");
    QTest::newRow("close while reading") << QStringLiteral("close");
}

// Whatever the user does while values come, each is read once, lands in its own row, and is told
// once by the model; a closed window reads nothing more than the value under way.
void TestParamsDialogWork::batchedReadsDeliverEachValueOnceToItsRow()
{
    QFETCH(QString, action);
    ConnectedDevice device(manyParametersWorld());
    ZorvParamsDialog dialog(device.executor());
    // A small fixed window, so that the 40 rows of a section do not fit and some stay unread until
    // they are scrolled to.
    dialog.resize(600, 400);
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeView *view = tree(&dialog);
    auto *model = qobject_cast<ParamsModel *>(view->model());
    // Checks the model's signals and indexes against Qt's model rules throughout the test and
    // reports a breach as a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // How often the model announced each parameter, indexed by parameter number. Numbers start at
    // 1, so entry 0 stays unused.
    QVector<int> told(kSections * kPerSection + 1, 0);
    // One signal may cover several rows, but they must lie in one section and span the name and
    // value columns. A QCOMPARE that fails here returns from the lambda only, yet still marks the
    // test as failed.
    connect(model, &QAbstractItemModel::dataChanged, &dialog, [&](const QModelIndex &from, const QModelIndex &to) {
        QCOMPARE(from.parent(), to.parent());
        QCOMPARE(from.column(), 0);
        QCOMPARE(to.column(), 1);
        for (int row = from.row(); row <= to.row(); ++row)
            ++told[model->itemFor(model->index(row, 0, from.parent()))->number()];
    });
    // Calls made while the dialog opened are dropped, so that what is counted below are the reads
    // caused by the action.
    SimWorld::clearTrace();
    // Reads are slowed only for the actions that must interrupt them, "expand while reading" and
    // "close"; the others wait for the model to be idle and run without delay.
    zorvsim_set_delay("libzorv_read_device_setting", action.contains(QLatin1String("while")) || action == QLatin1String("close") ? 10 : 0);

    view->expand(model->index(0, 0));
    if (action == QLatin1String("scroll")) {
        QTRY_VERIFY(!model->isBusy());
        // Only the first section is open, so the bottom of the tree brings its last parameter,
        // number 40, into view.
        view->scrollToBottom();
    } else if (action == QLatin1String("expand while reading")) {
        QTRY_VERIFY(model->isBusy());
        // The third section opens while the first is still being read. Scrolling to its last row
        // moves the view away from rows whose reads may still be waiting.
        view->expand(model->index(2, 0));
        view->scrollTo(model->index(kPerSection - 1, 0, model->index(2, 0)));
    } else if (action == QLatin1String("filter")) {
        QTRY_VERIFY(!model->isBusy());
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("leFilter")), QStringLiteral("11"));
    } else if (action == QLatin1String("close")) {
        // Closed once a read has begun: that one comes in, the rest are not made.
        QTRY_VERIFY(!device.world.calls(QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("(65650, ")).isEmpty());
        // A call whose text contains "(65650, " has the number of the parameter being read as its
        // next argument. Seeing one means that a read has begun, so Escape falls into the middle
        // of the batch.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
    QTRY_VERIFY(!model->isBusy());
    // A repaint can ask for further rows just after the model went idle. The pause lets such late
    // requests start, and the second wait lets them finish.
    QTest::qWait(50);
    QTRY_VERIFY(!model->isBusy());

    const QStringList reads = device.world.calls(QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("(65650, "));
    QSet<int> readNumbers;
    int loaded = 0;
    for (int s = 0; s < kSections; ++s) {
        for (int p = 0; p < kPerSection; ++p) {
            const QModelIndex value = model->index(p, 1, model->index(s, 0));
            ParamsModelItem *item = model->itemFor(value);
            // A row that was not read must not have been announced either: a signal without a
            // value would be a false report.
            if (!item->loaded()) {
                QCOMPARE(told[item->number()], 0);
                continue;
            }
            ++loaded;
            QCOMPARE(value.data(), QVariant(item->number() * 10));
            QCOMPARE(told[item->number()], 1);
        }
    }
    for (const QString &call : reads) {
        // Takes the number between the marker and the closing bracket: a call containing "(65650,
        // 17)" gives 17.
        const int number = call.section(QStringLiteral("(65650, "), 1).section(QLatin1Char(')'), 0, 0).toInt();
        QVERIFY2(!readNumbers.contains(number), qPrintable(call));
        readNumbers.insert(number);
    }
    // No number was read twice, so equal counts mean that each read ended in a loaded row and none
    // was dropped, including the one under way when the window closed.
    QCOMPARE(reads.size(), loaded);
    // Every check in the loop holds for a tree with nothing loaded, so at least one value must
    // have come.
    QVERIFY(loaded > 0);
    if (action == QLatin1String("scroll") || action == QLatin1String("expand while reading"))
        QVERIFY2(model->itemFor(model->index(kPerSection - 1, 0, model->index(action == QLatin1String("scroll") ? 0 : 2, 0)))->loaded(),
                 "the rows scrolled to are read");
    // Row 10 of the first section is parameter 11, the one whose name matches the typed "11".
    if (action == QLatin1String("filter"))
        QVERIFY(model->itemFor(model->index(10, 0, model->index(0, 0)))->loaded());
    // Only the first section was opened, so fewer than its 40 values shows that closing really cut
    // the batch short.
    if (action == QLatin1String("close"))
        QVERIFY2(loaded < kPerSection, qPrintable(QString::number(loaded)));
    dialog.reject();
}

// A dialog that opens with every section expanded, as the last was closed, reads the values of
// the rows it shows and no others (not the rows at the bottom that the scroll bar measures),
// and shows each in its row.
void TestParamsDialogWork::reopenedDialogReadsItsFirstScreenOnly()
{
    ConnectedDevice device(manyParametersWorld());
    {
        // In a block of its own, so that this dialog is gone, and its expanded sections
        // remembered, before the second one opens.
        ZorvParamsDialog first(device.executor());
        first.show();
        QVERIFY(mappingArrived(&first));
        tree(&first)->expandAll();
        QTRY_VERIFY(!qobject_cast<ParamsModel *>(tree(&first)->model())->isBusy());
    }
    // The first dialog's reads must not be counted as the second's.
    SimWorld::clearTrace();
    ZorvParamsDialog dialog(device.executor());
    dialog.resize(600, 400);
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QTreeView *view = tree(&dialog);
    auto *model = qobject_cast<ParamsModel *>(view->model());
    QTRY_VERIFY(!model->isBusy());
    QTest::qWait(50);
    QTRY_VERIFY(!model->isBusy());

    // The rows down to the one that reaches the bottom, without measuring the one below.
    QList<int> shown;
    const int bottom = view->viewport()->height() - 1;
    // Walks the rows as the user sees them, from the one under the top left corner downwards.
    // Section rows are passed over, since they have no value to read.
    for (QModelIndex row = view->indexAt(QPoint(1, 1)); row.isValid(); row = view->indexBelow(row)) {
        const ParamsModelItem *item = model->itemFor(row);
        if (item->isParameter()) {
            shown << item->number();
            QCOMPARE(row.siblingAtColumn(1).data(), QVariant(item->number() * 10));
        }
        // Tested after the row was added, so a row that is only partly visible at the bottom still
        // counts as shown.
        if (view->visualRect(row).bottom() >= bottom)
            break;
    }
    QList<int> read;
    for (const QString &call : device.world.calls(QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("(65650, ")))
        read << call.section(QStringLiteral("(65650, "), 1).section(QLatin1Char(')'), 0, 0).toInt();
    // Makes sure the window showed a real screenful; two nearly empty lists would be equal too.
    QVERIFY(shown.size() > 5);
    // Compared as lists, so the order counts as well: rows are read from the top down, each once,
    // and none outside the screen.
    QCOMPARE(read, shown);
    dialog.reject();
}

void TestParamsDialogWork::expandedSectionIsReadOffTheGuiThread()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SimWorld::clearTrace();
    zorvsim_set_trace_threads(1);
    // Stretches the eight reads well beyond the sampler's 5 ms interval, so that some ticks fall
    // inside the busy time.
    zorvsim_set_delay("libzorv_read_device_setting", 30);
    QTreeView *view = tree(&dialog);
    const QModelIndex section = view->model()->index(0, 0);
    BusySampler sampler(&dialog);

    view->expand(section);
    // Not read yet: the cells paint empty and fill in as each value arrives.
    QVERIFY(!view->model()->index(0, 1, section).data().isValid());
    auto *model = qobject_cast<ParamsModel *>(view->model());
    // Row 7 is the last of the section's eight parameters. Its value can arrive a little before
    // the model stops being busy, hence the second wait.
    QTRY_VERIFY_WITH_TIMEOUT(model->itemFor(view->model()->index(7, 0, section))->loaded(), 10000);
    QTRY_VERIFY(!model->isBusy());

    QVERIFY(sampler.busySamples > 0);
    QCOMPARE(sampler.usableWhileBusy, QStringList());
    QVERIFY(allButtonsEnabled(&dialog));
    const QStringList reads = device.world.calls(QStringLiteral("libzorv_read_device_setting"));
    // One read per parameter of the section: nothing is read twice, and the sections left closed
    // are not read.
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
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Set only after the mapping has arrived, so that it meets the reading of values and cannot
    // disturb the opening of the dialog.
    zorvsim_set_text_quirk("libzorv_get_param_str", ZORVSIM_TEXT_REPORT, 0x7fffffff);

    ModalDriver::SeenBox box;
    QStringList unexpected;
    // Queued before the section is expanded, as the message box comes up from inside the event
    // loop. The second action is for any further box, which would fail the test.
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
    // Parameters 7 and 8 are texts and fail; a number read in the same batch still arrives, so one
    // failed value does not stop the others.
    QCOMPARE(valueIndex(&dialog, ShopNumber).data().toString(), QStringLiteral("1"));
    QTRY_VERIFY(allButtonsEnabled(&dialog));
    QCOMPARE(unexpected, QStringList());
    dialog.reject();
}

void TestParamsDialogWork::closingWhileReadingWaitsForTheReadInFlightOnly()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_read_device_setting", 100);
    auto *model = qobject_cast<ParamsModel *>(tree(&dialog)->model());
    // Escape as soon as the first read is under way.
    connect(model, &ParamsModel::busyChanged, &dialog, [&](bool busy) {
        // Posted to the event loop and not pressed at once, so that the dialog is not closed from
        // inside the model's own signal.
        if (busy)
            QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    });

    tree(&dialog)->expand(model->index(0, 0));
    QTRY_VERIFY(!dialog.isVisible());
    // Waited for separately: the window may close at once, while the read already handed to the
    // driver still has to come back.
    QTRY_VERIFY(!model->isBusy());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The read under way when the window closed, if the batch had begun one; none after it.
    const int reads = device.world.calls(QStringLiteral("libzorv_read_device_setting")).size();
    QVERIFY2(reads <= 1, qPrintable(QString::number(reads)));
    // The override cursor belongs to the whole application, so one left behind would outlast the
    // closed window.
    QVERIFY(!QApplication::overrideCursor());
}

// A long read shows the progress window; its "Отмена" stops the reads not begun, and the rows
// left empty are read when their section is opened again.
void TestParamsDialogWork::cancelledReadingLeavesTheRestForLater()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SimWorld::clearTrace();
    // Eight reads this slow last long enough for the progress window to appear and for "Отмена" to
    // be clicked before they are done.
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
    // All eight would mean that the cancel came too late or stopped nothing.
    QVERIFY2(read < 8, qPrintable(QString::number(read)));
    QVERIFY(dialog.isVisible());
    QVERIFY(allButtonsEnabled(&dialog));
    // Painting asks for nothing more meanwhile.
    const QModelIndex last = model->index(7, 1, model->index(0, 0));
    // Repaints at once, not through the event loop, so the visible cells are certainly asked for
    // their data before the count is compared.
    tree(&dialog)->viewport()->repaint();
    QVERIFY(!last.data().isValid());
    QTest::qWait(50);
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size(), read);
    // A cancelled row stays marked as still to be read, unlike one whose read failed, which goes
    // disabled. That mark lets the reopened section fetch it.
    QVERIFY(model->itemFor(last)->needsRead());

    zorvsim_set_delay("libzorv_read_device_setting", 0);
    // Closed first because expanding a section that is already open does nothing in QTreeView, and
    // so would not ask for the missing rows.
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

    // Two parameters are edited, so a full save makes two writes and then a single commit.
    QTest::newRow("saved") << false << false << false << QString() << QString() << 2 << 1;
    QTest::newRow("commit refused") << true << false << false << QStringLiteral("Ошибка применения настроек")
                                    << QStringLiteral("Не удалось применить настройки ККТ") << 2 << 1;
    // When the reason for the refusal cannot be read either, that second error is the one
    // reported, under the general title for saving and not the one for applying.
    QTest::newRow("commit refused, its description unreadable")
        << true << false << true << QStringLiteral("Ошибка сохранения параметров")
        << QStringLiteral("[-1] Драйвер сообщил недопустимую длину текста") << 2 << 1;
    // The save stops at the first refused write: the second parameter is not tried and nothing is
    // committed.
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
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Edited before the trace is cleared, so that driver calls caused by the editing are not mixed
    // with those of the save.
    QVERIFY(edit(&dialog, ShopNumber, 42));
    QVERIFY(edit(&dialog, 2, 7000));
    SimWorld::clearTrace();
    zorvsim_set_trace_threads(1);
    zorvsim_set_delay("libzorv_write_device_setting", 40);
    if (descriptionUnreadable)
        zorvsim_set_text_quirk("libzorv_error_description", ZORVSIM_TEXT_REPORT, 0x7fffffff);
    BusySampler sampler(&dialog);
    // Kept out of BusySampler, which also serves the reading test, where nothing is asked about
    // whether the tree is enabled.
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
    // A refused commit with a readable reason brings a box that is answered with "Cancel"; the
    // other failures bring a plain message with "OK".
    if (!failureTitle.isEmpty())
        answers << ModalDriver::recordAndClick(&box, commitFails && !descriptionUnreadable ? QStringLiteral("Cancel") : QStringLiteral("OK"));
    answers << rejectUnexpected(&unexpected);
    ModalDriver::whenModal(answers, 5000);
    // The checks below follow without a wait: the click returns only when the save is over, and
    // the event loop runs inside it, which is what lets the samplers tick and the boxes be
    // answered.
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
    // The dialog closes only after a successful save; any failure leaves it open.
    QCOMPARE(dialog.isVisible(), !failureTitle.isEmpty());
    if (failureTitle.isEmpty()) {
        QCOMPARE(deviceValue(ShopNumber).toInt(), 42);
        return;
    }
    // Still usable, the edits kept.
    QVERIFY(allButtonsEnabled(&dialog));
    QVERIFY(tree(&dialog)->isEnabled());
    QCOMPARE(valueIndex(&dialog, ShopNumber).data().toInt(), 42);
    // The window shows 42 while the device still gives 1. That holds for the rows with a refused
    // commit too, where both writes went through: a value written but not committed does not count
    // as saved.
    QCOMPARE(deviceValue(ShopNumber).toInt(), 1);
    dialog.reject();
}

// The test class is defined in this source file, so the output of moc has to be included after it.
QTEST_MAIN(TestParamsDialogWork)
#include "tst_params_dialog_work.moc"
