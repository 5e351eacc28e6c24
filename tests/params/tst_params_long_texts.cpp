// Names and values of any length: the tree, its tooltips and its name column lay out a bounded
// part of them, and tooltips show the driver's text as it is, never as markup.
#include "params/ParamsModel.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

using namespace dialogtest;

namespace {

constexpr int kName = 7;  // a string setting of the default device
constexpr int kValue = 40; // another, whose value the test sets

const QString kEllipsis = QStringLiteral("\u2026");

QJsonObject stringParameter(int number, const QString &name)
{
    return QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("name"), name}, {QStringLiteral("type"), QStringLiteral("string")}};
}

// One section: a string parameter named `name`, one holding `value`, and an int.
QString mappingWorld(const QString &name, const QString &value)
{
    const QString devices = defaultWorldWith([&](QJsonObject &device) {
        QJsonObject settings = device.value(QStringLiteral("settings")).toObject();
        settings.insert(QString::number(kValue), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                             {QStringLiteral("value"), value}});
        device.insert(QStringLiteral("settings"), settings);
    });
    QJsonObject world = QJsonDocument::fromJson(devices.toUtf8()).object();
    const QJsonArray parameters{stringParameter(kName, name), stringParameter(kValue, QStringLiteral("Значение")),
                                QJsonObject{{QStringLiteral("number"), 1}, {QStringLiteral("name"), QStringLiteral("Число")},
                                            {QStringLiteral("type"), QStringLiteral("int")}}};
    world.insert(QStringLiteral("mapping"),
                 QJsonArray{QJsonObject{{QStringLiteral("section"), QStringLiteral("Тексты")}, {QStringLiteral("parameters"), parameters}}});
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

QModelIndex cell(QWidget *dialog, int number, int column)
{
    const QModelIndex value = valueIndex(dialog, number);
    return value.sibling(value.row(), column);
}

// The tooltip the tree shows over a cell, as the user reads it.
QString tooltipOver(QWidget *dialog, const QModelIndex &index)
{
    QTreeView *view = tree(dialog);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000))
        return QStringLiteral("<no tooltip>");
    const QString text = QToolTip::text();
    QToolTip::hideText();
    // What looks like markup is shown as markup.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace

class TestParamsLongTexts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }

    void treeLaysOutABoundedText_data();
    void treeLaysOutABoundedText();
    void tooltipsShowTheTextAsTyped_data();
    void tooltipsShowTheTextAsTyped();
};

void TestParamsLongTexts::treeLaysOutABoundedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString thousand(1000, QChar(0x42F));
    QTest::newRow("1,000 characters, whole") << thousand << thousand;
    QTest::newRow("1,001 characters: the first 1,000 and an ellipsis")
        << thousand + QStringLiteral("Z") << thousand + kEllipsis;
    QTest::newRow("2,000,000 characters") << QString(2000000, QLatin1Char('a')) << QString(1000, QLatin1Char('a')) + kEllipsis;
    QTest::newRow("a surrogate pair across the bound is not cut")
        << QString(999, QLatin1Char('a')) + QStringLiteral("\U0001F600") + QString(10, QLatin1Char('b'))
        << QString(999, QLatin1Char('a')) + kEllipsis;
}

// The same text as a name and as a value: the cells and tooltips hold the bounded text, the
// editor's role the whole value; the name column is no wider than the rule lets it be.
void TestParamsLongTexts::treeLaysOutABoundedText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    ConnectedDevice device(mappingWorld(text, text));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(mappingArrived(&dialog));
    tree(&dialog)->expandAll();

    const QModelIndex name = cell(&dialog, kName, 0);
    QCOMPARE(name.data().toString(), shown);
    QCOMPARE(name.data(Qt::ToolTipRole).toString(), QStringLiteral("Параметр #%1 (%2)").arg(kName).arg(shown));
    QCOMPARE(cell(&dialog, kName, 1).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Параметр #%1 (%2)").arg(kName).arg(shown));
    const QModelIndex value = cell(&dialog, kValue, 1);
    QCOMPARE(value.data().toString(), shown);
    QCOMPARE(value.data(Qt::EditRole).toString(), text);
    QCOMPARE(tooltipOver(&dialog, name), QStringLiteral("Параметр #%1 (%2)").arg(kName).arg(shown));

    QTreeView *view = tree(&dialog);
    QVERIFY(view->columnWidth(0) <= qMax(300, view->viewport()->width() / 2));
    // Still a tree a user works in: scrolled to the end and back, and left.
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Тексты"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void TestParamsLongTexts::tooltipsShowTheTextAsTyped_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("a tag") << QStringLiteral("<b>x</b>");
    QTest::newRow("an entity and a quote") << QStringLiteral("a &amp; \"b\" &lt;");
    QTest::newRow("spaces and a break") << QStringLiteral("два  пробела<br>и всё");
    QTest::newRow("plain text") << QStringLiteral("Номер ККТ");
}

void TestParamsLongTexts::tooltipsShowTheTextAsTyped()
{
    QFETCH(QString, name);

    ConnectedDevice device(mappingWorld(name, QStringLiteral("v")));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(mappingArrived(&dialog));
    tree(&dialog)->expandAll();

    const QString tip = QStringLiteral("Параметр #%1 (%2)").arg(kName).arg(name);
    QCOMPARE(cell(&dialog, kName, 0).data(Qt::ToolTipRole).toString(), tip);
    QCOMPARE(tooltipOver(&dialog, cell(&dialog, kName, 0)), tip);
    QCOMPARE(tooltipOver(&dialog, cell(&dialog, kName, 1)), tip);
    // A tooltip of two lines keeps them.
    QCOMPARE(tooltipOver(&dialog, cell(&dialog, 1, 1)), QStringLiteral("Параметр #1 (Число)\nот 0 до 65535"));
    dialog.reject();
}

QTEST_MAIN(TestParamsLongTexts)
#include "tst_params_long_texts.moc"
