// The parameters tree's filter as the user types into it: the rows and sections it shows, on a
// small device and on one large enough that the filter's work spans many turns of the window.
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/ParamsTreeView.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace dialogtest;

namespace {

constexpr int kSections = 20;
constexpr int kPerSection = 500;

QLineEdit *filterField(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("leFilter"));
}

ParamsTreeView *treeView(QWidget *dialog)
{
    return qobject_cast<ParamsTreeView *>(tree(dialog));
}

// What the tree shows: "section: numbers" of each shown section, "+" after an expanded one.
QStringList shownRows(QWidget *dialog)
{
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
        rows << section.data().toString() + (view->isExpanded(section) ? QStringLiteral("+: ") : QStringLiteral(": "))
                    + numbers.join(QLatin1Char(' '));
    }
    return rows;
}

// Every section of the default device with its parameters, "+" after those named expanded.
QStringList everything(const QStringList &expanded)
{
    const QList<QPair<QString, QString>> sections{{QStringLiteral("Общие"), QStringLiteral("1 2 3 4 5 6 7 8")},
                                                  {QStringLiteral("Клише"), QStringLiteral("20 21 22 23 24 25 26")},
                                                  {QStringLiteral("Связь с ОФД"), QStringLiteral("40 41 42 43 44 45 46")},
                                                  {QStringLiteral("Печать"), QStringLiteral("60 61 62 63 64 65 66 67")}};
    QStringList rows;
    for (const auto &section : sections)
        rows << section.first + (expanded.contains(section.first) ? QStringLiteral("+: ") : QStringLiteral(": ")) + section.second;
    return rows;
}

// One key as the user presses it, in either layout.
void typeKey(QLineEdit *field, QChar c)
{
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Typed one key at a time into the focused field, as the user types.
void typeKeys(QLineEdit *field, const QString &text)
{
    for (const QChar c : text)
        typeKey(field, c);
}

void eraseAll(QLineEdit *field)
{
    while (!field->text().isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
}

// Sections "Раздел 1".. of int parameters named "Параметр N", numbered on from 1, each holding
// ten times its number.
QString largeWorld()
{
    const QString world = defaultWorldWith([](QJsonObject &device) {
        QJsonObject settings;
        for (int n = 1; n <= kSections * kPerSection; ++n)
            settings.insert(QString::number(n), QJsonObject{{"type", "int"}, {"value", n * 10}});
        device.insert(QStringLiteral("settings"), settings);
    });
    QJsonArray sections;
    for (int s = 0; s < kSections; ++s) {
        QJsonArray parameters;
        for (int p = 1; p <= kPerSection; ++p) {
            const int n = s * kPerSection + p;
            parameters.append(QJsonObject{{"number", n}, {"name", QStringLiteral("Параметр %1").arg(n)}, {"type", "int"}});
        }
        sections.append(QJsonObject{{"section", QStringLiteral("Раздел %1").arg(s + 1)}, {"parameters", parameters}});
    }
    QJsonObject object = QJsonDocument::fromJson(world.toUtf8()).object();
    object.insert(QStringLiteral("mapping"), sections);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A large device's dialog, shown, its tree come, with each slice of the filter's work as short as
// it can be, so that a filter takes many turns of the event loop.
struct LargeDialog {
    LargeDialog() : device(largeWorld()), dialog(new ZorvParamsDialog(device.executor())) {}
    ~LargeDialog() { delete dialog; }
    bool open()
    {
        dialog->show();
        if (!mappingArrived(dialog) || !QTest::qWaitForWindowExposed(dialog) || !treeView(dialog))
            return false;
        treeView(dialog)->setSliceBudget(0);
        return QTest::qWaitFor([&] { return !treeView(dialog)->isApplying(); });
    }
    ConnectedDevice device;
    QPointer<ZorvParamsDialog> dialog;
};

} // namespace

class TestParamsTreeView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }

    void typedFilterShowsMatchingRowsAndSections_data();
    void typedFilterShowsMatchingRowsAndSections();
    void laterKeysLeaveOnlyTheLastResult_data();
    void laterKeysLeaveOnlyTheLastResult();
    void closesWhileMatching_data();
    void closesWhileMatching();
};

void TestParamsTreeView::typedFilterShowsMatchingRowsAndSections_data()
{
    QTest::addColumn<QStringList>("expandedBefore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");

    const QStringList none;
    const QStringList two{QStringLiteral("Клише"), QStringLiteral("Печать")};
    QTest::newRow("part of a name") << none << QStringLiteral("клише")
                                    << QStringList{QStringLiteral("Клише+: 20 21 22 23 24 25 26"), QStringLiteral("Печать+: 66")};
    QTest::newRow("a number as the tooltip shows it") << two << QStringLiteral("#42")
                                                      << QStringList{QStringLiteral("Связь с ОФД+: 42")};
    QTest::newRow("a number no parameter has") << none << QStringLiteral("#12") << QStringList();
    QTest::newRow("a plain number, also in names")
        << none << QStringLiteral("6") << QStringList{QStringLiteral("Общие+: 6"), QStringLiteral("Клише+: 25")};
    QTest::newRow("Cyrillic in capitals") << two << QStringLiteral("ШРИФТ") << QStringList{QStringLiteral("Печать+: 61")};
    QTest::newRow("Cyrillic in small letters, names in capitals") << none << QStringLiteral("инн")
                                                                   << QStringList{QStringLiteral("Связь с ОФД+: 43")};
    QTest::newRow("Cyrillic in mixed case across sections")
        << two << QStringLiteral("пЕЧАТ")
        << QStringList{QStringLiteral("Клише+: 26"), QStringLiteral("Печать+: 60 62 67")};
    QTest::newRow("no match") << two << QStringLiteral("нет такого") << QStringList();
}

// Each key as the user types it; erased, the sections the user had open are open again.
void TestParamsTreeView::typedFilterShowsMatchingRowsAndSections()
{
    QFETCH(QStringList, expandedBefore);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeView *view = tree(&dialog);
    for (int s = 0; s < view->model()->rowCount(); ++s) {
        const QModelIndex section = view->model()->index(s, 0);
        if (expandedBefore.contains(section.data().toString()))
            view->expand(section);
    }
    QCOMPARE(shownRows(&dialog), everything(expandedBefore));

    QLineEdit *filter = filterField(&dialog);
    filter->setFocus();
    typeKeys(filter, text);
    QTRY_VERIFY(!treeView(&dialog)->isApplying());
    QCOMPARE(shownRows(&dialog), shown);

    eraseAll(filter);
    QTRY_VERIFY(!treeView(&dialog)->isApplying());
    QCOMPARE(shownRows(&dialog), everything(expandedBefore));
    dialog.reject();
}

void TestParamsTreeView::laterKeysLeaveOnlyTheLastResult_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("erased");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("one parameter at last") << QStringLiteral("7777") << 0 << QStringList{QStringLiteral("Раздел 16+: 7777")};
    QTest::newRow("a number as the tooltip shows it") << QStringLiteral("#3999") << 1
                                                      << QStringList{QStringLiteral("Раздел 1+: 399")};
    QTest::newRow("more than one section at last")
        << QStringLiteral("метр 3999") << 1
        << QStringList{QStringLiteral("Раздел 1+: 399"),
                       QStringLiteral("Раздел 8+: 3990 3991 3992 3993 3994 3995 3996 3997 3998 3999")};
    QTest::newRow("erased while matching") << QStringLiteral("12") << 2 << QStringList();
}

// Keys come faster than the filter's work: what shows at the end is the last text's result
// alone, and no earlier text's result was shown on the way.
void TestParamsTreeView::laterKeysLeaveOnlyTheLastResult()
{
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(QStringList, shown);

    LargeDialog large;
    QVERIFY(large.open());
    ZorvParamsDialog *dialog = large.dialog;
    QTreeView *view = tree(dialog);
    view->expand(view->model()->index(2, 0));
    ParamsTreeView *filterView = treeView(dialog);
    QSignalSpy applied(filterView, &ParamsTreeView::filterApplied);

    QLineEdit *filter = filterField(dialog);
    filter->setFocus();
    for (const QChar c : typed) {
        typeKey(filter, c);
        QVERIFY(filterView->isApplying());
    }
    for (int i = 0; i < erased; ++i) {
        QTest::keyClick(filter, Qt::Key_Backspace);
        QVERIFY(filter->text().isEmpty() || filterView->isApplying());
    }
    QVERIFY(QTest::qWaitFor([&] { return !filterView->isApplying(); }, 20000));
    QCOMPARE(applied.count(), 1);

    QStringList expected = shown;
    if (filter->text().isEmpty()) {
        // Cleared: every parameter, and only the section the user had opened.
        for (int s = 0; s < kSections; ++s) {
            QStringList numbers;
            for (int p = 1; p <= kPerSection; ++p)
                numbers << QString::number(s * kPerSection + p);
            expected << QStringLiteral("Раздел %1%2: %3").arg(s + 1).arg(s == 2 ? QStringLiteral("+") : QString()).arg(numbers.join(QLatin1Char(' ')));
        }
    }
    QCOMPARE(shownRows(dialog), expected);
    dialog->reject();
}

void TestParamsTreeView::closesWhileMatching_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("closed, the window kept") << false;
    QTest::newRow("closed and destroyed") << true;
}

// Closed while a filter is at work: nothing faults, and the next window opens with the sections
// the user had open, not those the filter was opening.
void TestParamsTreeView::closesWhileMatching()
{
    QFETCH(bool, destroyed);

    LargeDialog large;
    QVERIFY(large.open());
    ZorvParamsDialog *dialog = large.dialog;
    tree(dialog)->expand(tree(dialog)->model()->index(4, 0));
    QLineEdit *filter = filterField(dialog);
    filter->setFocus();
    typeKeys(filter, QStringLiteral("Параметр 1"));
    QVERIFY(treeView(dialog)->isApplying());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    if (destroyed) {
        delete dialog;
        QTest::qWait(0);
        QCoreApplication::processEvents();
    } else {
        QVERIFY(QTest::qWaitFor([&] { return !treeView(dialog)->isApplying(); }, 20000));
        delete dialog;
    }
    QVERIFY(large.dialog.isNull());

    ZorvParamsDialog again(large.device.executor());
    again.show();
    QVERIFY(mappingArrived(&again));
    QTRY_VERIFY(!treeView(&again)->isApplying());
    QStringList expanded;
    for (int s = 0; s < kSections; ++s) {
        if (tree(&again)->isExpanded(tree(&again)->model()->index(s, 0)))
            expanded << tree(&again)->model()->index(s, 0).data().toString();
    }
    QCOMPARE(expanded, QStringList{QStringLiteral("Раздел 5")});
    QVERIFY(filterField(&again)->text().isEmpty());
    again.reject();
}

QTEST_MAIN(TestParamsTreeView)
#include "tst_params_tree_view.moc"
