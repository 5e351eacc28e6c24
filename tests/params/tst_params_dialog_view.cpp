// What the parameters dialog shows of a large device: the filter field, changed values in bold,
// a name column that fits its names, and the layout a dialog reopens with.
#include "params/ParamsModel.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace dialogtest;

namespace {

constexpr int ShopNumber = 1;   // "Номер ККТ в магазине", section "Общие"
constexpr int OfdTimeout = 46;  // kept locally
constexpr int ReceiptFont = 61; // "Номер шрифта чека", section "Печать"

// The field is looked up by object name, so it is null if the dialog has no such child;
// filterShowsMatchesOnly checks for that before it uses the field.
QLineEdit *filterField(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("leFilter"));
}

// What the tree shows: "section: numbers" of each shown section, "+" after an expanded one.
QStringList shownRows(QWidget *dialog)
{
    // Hidden rows are a state of the view, not of the model, so the walk goes over all model rows
    // and asks the view about each. Rows of a collapsed section are still listed, since being
    // collapsed does not make a row hidden. A section left visible with all its rows hidden would
    // come out as a bare title and fail the comparison.
    QTreeView *view = tree(dialog);
    auto *model = qobject_cast<ParamsModel *>(view->model());
    QStringList rows;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        if (view->isRowHidden(s, QModelIndex()))
            continue;
        QStringList numbers;
        for (int p = 0; p < model->rowCount(section); ++p) {
            if (!view->isRowHidden(p, section))
                numbers << QString::number(model->itemFor(model->index(p, 0, section))->number());
        }
        // With section "Печать" expanded and only row 61 left visible, this gives "Печать+: 61".
        rows << section.data().toString() + (view->isExpanded(section) ? QStringLiteral("+: ") : QStringLiteral(": "))
                    + numbers.join(QLatin1Char(' '));
    }
    return rows;
}

// The state of a newly opened dialog, every section collapsed. An entry's position is the
// section's row in the model, so a test that expands row 1 or 3 replaces the entry with the same
// index.
const QStringList everything{QStringLiteral("Общие: 1 2 3 4 5 6 7 8"), QStringLiteral("Клише: 20 21 22 23 24 25 26"),
                             QStringLiteral("Связь с ОФД: 40 41 42 43 44 45 46"),
                             QStringLiteral("Печать: 60 61 62 63 64 65 66 67")};

// Typed one character at a time, as the filter sees it while the user types.
void type(QLineEdit *field, const QString &text)
{
    // Each insert changes the text, so "61" passes through "6" first and the final rows must not
    // keep anything from that wider match. Empty text inserts nothing, which leaves the filter
    // untouched.
    for (const QChar c : text)
        field->insert(QString(c));
}

bool isBold(QWidget *dialog, int number)
{
    // If the model gives no font for the cell, the variant converts to a default QFont, which
    // counts as not bold unless the application font is bold.
    return valueIndex(dialog, number).data(Qt::FontRole).value<QFont>().bold();
}

} // namespace

class TestParamsDialogView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, failed ones too, so anything
    // endOfTest returns is reported against the row that caused it.
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }

    void filterShowsMatchesOnly_data();
    void filterShowsMatchesOnly();
    void changeMadeWhileFilteredIsSaved();
    void changedValueBoldUntilCommitted();
    void nameColumnFitsTheLongestName_data();
    void nameColumnFitsTheLongestName();
    void reopensWithTheLayoutItWasClosedWith_data();
    void reopensWithTheLayoutItWasClosedWith();
};

void TestParamsDialogView::filterShowsMatchesOnly_data()
{
    QTest::addColumn<QString>("text");
    // Expected output of shownRows. The "+" in each entry means that the filter must also expand
    // the sections it leaves visible, as none of these was expanded before.
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("part of a name, other case") << QStringLiteral("офд")
                                                << QStringList{QStringLiteral("Связь с ОФД+: 40 41 42 43 44 45 46")};
    QTest::newRow("part of names in two sections") << QStringLiteral("Номер")
                                                   << QStringList{QStringLiteral("Общие+: 1"), QStringLiteral("Печать+: 61")};
    QTest::newRow("a number") << QStringLiteral("61") << QStringList{QStringLiteral("Печать+: 61")};
    // Blanks are trimmed and a number has to match as a whole: 67 also contains a 7, yet it is not
    // expected here.
    QTest::newRow("a number with blanks around") << QStringLiteral(" 7 ") << QStringList{QStringLiteral("Общие+: 7")};
    // Sections without a match disappear too, so the list is empty rather than four bare titles.
    QTest::newRow("nothing matches") << QStringLiteral("нет такого") << QStringList();
}

void TestParamsDialogView::filterShowsMatchesOnly()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    // Declared before the dialog and therefore destroyed after it, because the dialog works
    // through this device's executor.
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *filter = filterField(&dialog);
    QVERIFY(filter);
    QCOMPARE(filter->placeholderText(), QStringLiteral("Поиск параметра"));
    QTreeView *view = tree(&dialog);
    // One section is opened by hand before filtering, so the check after clearing can tell the
    // user's expanded sections from those the filter expanded.
    view->expand(view->model()->index(1, 0));
    QStringList before = everything;
    before[1] = QStringLiteral("Клише+: 20 21 22 23 24 25 26");
    QCOMPARE(shownRows(&dialog), before);

    type(filter, text);
    QCOMPARE(shownRows(&dialog), shown);
    // The model is not filtered: every parameter is still there for saving and the files.
    QCOMPARE(view->model()->rowCount(), 4);
    QCOMPARE(view->model()->rowCount(view->model()->index(0, 0)), 8);

    // Cleared, everything shows again, with the sections the user had opened.
    filter->clear();
    QCOMPARE(shownRows(&dialog), before);
    dialog.reject();
}

void TestParamsDialogView::changeMadeWhileFilteredIsSaved()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    type(filterField(&dialog), QStringLiteral("шрифт"));
    QCOMPARE(shownRows(&dialog), QStringList{QStringLiteral("Печать+: 61")});
    // The edit is made on a filtered row and the next one after the filter is cleared; both have
    // to survive until the save.
    QVERIFY(edit(&dialog, ReceiptFont, 5));
    filterField(&dialog)->clear();
    QVERIFY(edit(&dialog, ShopNumber, 9));
    // Drops the calls made while loading, so that the count below covers the save alone.
    SimWorld::clearTrace();

    QStringList unexpected;
    // Armed before the click, because a modal window would run its own event loop inside
    // mouseClick and nothing after that line could answer it.
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 1000);
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);

    QCOMPARE(unexpected, QStringList());
    // Nothing waits between the click and this check, so the save has to be finished by the time
    // mouseClick returns.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), 2);
    QCOMPARE(deviceValue(ReceiptFont).toInt(), 5);
    QCOMPARE(deviceValue(ShopNumber).toInt(), 9);
}

void TestParamsDialogView::changedValueBoldUntilCommitted()
{
    {
        // This world refuses the commit, so the save stops after the write. The enclosing block
        // destroys the dialog and its device before the second world is made.
        ConnectedDevice device(defaultWorldWith([](QJsonObject &d) { d.insert(QStringLiteral("commitFails"), true); }));
        ZorvParamsDialog dialog(device.executor());
        dialog.show();
        QVERIFY(mappingArrived(&dialog));
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!isBold(&dialog, ShopNumber));
        QVERIFY(edit(&dialog, ShopNumber, 9));
        QVERIFY(isBold(&dialog, ShopNumber));
        QVERIFY(!isBold(&dialog, 2));
        // The name cell must carry no font at all, so only the value column turns bold.
        QVERIFY(!valueIndex(&dialog, ShopNumber).siblingAtColumn(0).data(Qt::FontRole).isValid());

        // Written but not committed: still unsaved.
        ModalDriver::whenModal(ModalDriver::clickButtonText(QStringLiteral("Cancel")));
        QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);
        QVERIFY(ModalDriver::allActionsRun());
        QVERIFY(dialog.isVisible());
        QVERIFY(isBold(&dialog, ShopNumber));
        dialog.reject();
    }
    // Committed: the locally kept setting's warning shows over values no longer bold.
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(edit(&dialog, ShopNumber, 9));
    QVERIFY(edit(&dialog, OfdTimeout, 15000));
    QVERIFY(isBold(&dialog, OfdTimeout));
    // Starts as true so that the test fails if the handler never runs. The handler only records
    // what it sees, since a QVERIFY inside it would return from the lambda and not from the test.
    bool boldAtWarning = true;
    ModalDriver::whenModal([&](QWidget *modal) {
        boldAtWarning = isBold(&dialog, ShopNumber) || isBold(&dialog, OfdTimeout);
        ModalDriver::clickButtonText(QStringLiteral("Не выгружать"))(modal);
    });
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);
    QVERIFY(ModalDriver::allActionsRun());
    QVERIFY(!boldAtWarning);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestParamsDialogView::nameColumnFitsTheLongestName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dialogWidth");
    // The rows together describe one rule: the width the name needs, capped at half the view, but
    // never under 300. At 600 wide, half the view is at most 300, so 300 wins; at 800 the half is
    // the larger and caps the long name; a short name needs less than 300 and gets 300.
    QTest::addColumn<QString>("expected"); // "300", "half" or "fit"

    const QString longName = QStringLiteral("Система налогообложения по умолчанию для чеков коррекции и возврата прихода");
    QTest::newRow("long name, wide window") << longName << 2200 << QStringLiteral("fit");
    QTest::newRow("long name, narrow window: at most half the view, at least 300")
        << longName << 600 << QStringLiteral("300");
    QTest::newRow("long name, middle window: half the view") << longName << 800 << QStringLiteral("half");
    QTest::newRow("short names") << QStringLiteral("Яркость") << 2200 << QStringLiteral("300");
}

void TestParamsDialogView::nameColumnFitsTheLongestName()
{
    QFETCH(QString, name);
    QFETCH(int, dialogWidth);
    QFETCH(QString, expected);

    // The second parameter has a one-letter name, so the width has to come from the longest name
    // and not from the last one.
    ConnectedDevice device(QStringLiteral(R"({"mapping": [{"section": "Р", "parameters": [
        {"number": 1, "name": "%1", "type": "int"}, {"number": 2, "name": "Б", "type": "int"}]}]})").arg(name));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Shown first: a window is no wider than the screen when it opens.
    dialog.resize(dialogWidth, 556);
    QTreeView *view = tree(&dialog);
    const int width = view->columnWidth(0);
    // Measured from the viewport instead of computed from dialogWidth, as the window's margins and
    // frame take part of the width.
    const int half = view->viewport()->width() / 2;
    if (expected == QLatin1String("300")) {
        QCOMPARE(width, 300);
    } else if (expected == QLatin1String("half")) {
        QCOMPARE(width, half);
    } else {
        // Text width plus two indentation steps, as parameters sit one level below their section.
        // The 40 pixels leave room for cell margins: a need of 640 accepts 640 to 679. Staying
        // under half shows that the cap did not decide the width.
        const int needed = view->fontMetrics().horizontalAdvance(name) + 2 * view->indentation();
        QVERIFY2(width >= needed && width < needed + 40 && width < half,
                 qPrintable(QStringLiteral("%1 for %2, half %3").arg(width).arg(needed).arg(half)));
    }
    dialog.reject();
}

void TestParamsDialogView::reopensWithTheLayoutItWasClosedWith_data()
{
    QTest::addColumn<QString>("filterAtClose");

    QTest::newRow("closed unfiltered") << QString();
    QTest::newRow("closed while filtered: the sections the user opened") << QStringLiteral("офд");
}

void TestParamsDialogView::reopensWithTheLayoutItWasClosedWith()
{
    QFETCH(QString, filterAtClose);

    ConnectedDevice device;
    {
        ZorvParamsDialog dialog(device.executor());
        dialog.show();
        QVERIFY(mappingArrived(&dialog));
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Confirms the size of a first opening, so the 700 by 500 seen later can only come from
        // the remembered layout.
        QCOMPARE(dialog.size(), QSize(600, 556));
        dialog.resize(700, 500);
        tree(&dialog)->expand(tree(&dialog)->model()->index(3, 0));
        // Filtering expands section row 2, while the user opened row 3. Only row 3 may be expanded
        // in the reopened dialog, and the filter text must be gone.
        type(filterField(&dialog), filterAtClose);
        dialog.reject();
    }
    ZorvParamsDialog again(device.executor());
    again.show();
    QVERIFY(mappingArrived(&again));
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), QSize(700, 500));
    QStringList expected = everything;
    expected[3] = QStringLiteral("Печать+: 60 61 62 63 64 65 66 67");
    QCOMPARE(shownRows(&again), expected);
    QVERIFY(filterField(&again)->text().isEmpty());
    again.reject();

    // Forgotten, a dialog opens as the first one did.
    ZorvParamsDialog::forgetRememberedLayout();
    // This dialog is never shown: its size is already set by the constructor, and the mapping
    // arrives without a visible window.
    ZorvParamsDialog fresh(device.executor());
    QCOMPARE(fresh.size(), QSize(600, 556));
    QVERIFY(mappingArrived(&fresh));
    QCOMPARE(shownRows(&fresh), everything);
}

QTEST_MAIN(TestParamsDialogView)
#include "tst_params_dialog_view.moc"
