// A mapping that the dialog could read only in part says so above the tree, and the export and
// import of such a tree say that parameters are missing; a byte-order mark and lone surrogate
// halves no longer end the reading.
#include "params/ParamsModel.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace dialogtest;

namespace {

// Int settings of the default world's first device, in the order of the mapping below.
const QList<int> kNumbers{1, 2, 5, 6, 42, 44, 45, 60, 61};

// The name counts positions while the number comes from kNumbers, so index 3 gives number 6 with
// the name "П4". `extra` goes in just before the closing brace and has to bring its own leading
// comma. `index` must stay within 0 to 8.
QString parameter(int index, const QString &extra = QString())
{
    return QStringLiteral(R"({"number": %1, "name": "П%2", "type": "int"%3})")
        .arg(kNumbers.at(index))
        .arg(index + 1)
        .arg(extra);
}

// One section "Общие" of the nine parameters; `change` may rewrite a parameter's text.
QString mapping(const std::function<QString(int index)> &change = nullptr)
{
    QStringList parameters;
    // `change` gets the index and returns the full object text, so it has to call parameter()
    // itself for the entries it leaves alone.
    for (int i = 0; i < kNumbers.size(); ++i)
        parameters << (change ? change(i) : parameter(i));
    // The result is a single line, which lets the rows below compute an expected column as a
    // character index plus one.
    return QStringLiteral(R"([{"section": "Общие", "parameters": [)") + parameters.join(QStringLiteral(", ")) + QStringLiteral("]}]");
}

QString worldWithMapping(const QString &text)
{
    QJsonObject world = QJsonDocument::fromJson(QByteArray(zorvsim_default_world())).object();
    world.insert(QStringLiteral("mappingText"), text);
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// Looks the label up by object name and gives null when there is none, so the caller checks the
// pointer before using it.
QLabel *partialNotice(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("lblMappingPartial"));
}

// "section: numbers" of every section the tree shows.
QStringList shownTree(QWidget *dialog)
{
    // The cast gives null unless the view holds a ParamsModel directly; a proxy model put between
    // them would break this helper.
    auto *model = qobject_cast<ParamsModel *>(tree(dialog)->model());
    QStringList sections;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        QStringList numbers;
        for (int p = 0; p < model->rowCount(section); ++p)
            numbers << QString::number(model->itemFor(model->index(p, 0, section))->number());
        // One entry per section, for example "Общие: 1 2 5 6" for a mapping cut before number 42.
        // The numbers come in row order, so a wrong order fails the comparison too.
        sections << section.data().toString() + QStringLiteral(": ") + numbers.join(QLatin1Char(' '));
    }
    return sections;
}

QString firstName(QWidget *dialog)
{
    // Takes the first child of the first section. With an empty tree both indexes are invalid and
    // the result is an empty string.
    const QAbstractItemModel *model = tree(dialog)->model();
    return model->index(0, 0, model->index(0, 0)).data().toString();
}

// `reason` ends with the text from place() where a position is expected, and `stopped` completes
// the phrase "чтение остановилось", so it starts with "после" or "до".
QString notice(const QString &reason, const QString &stopped)
{
    return QStringLiteral("Описание параметров прочитано не полностью: ") + reason + QStringLiteral("; чтение остановилось ")
        + stopped + QStringLiteral(". Остальные параметры не показаны.");
}

// Line and column both count from 1, so a QString offset needs one added before it is passed here.
QString place(int line, int column)
{
    return QStringLiteral(" (строка %1, позиция %2)").arg(line).arg(column);
}

// Spells out kNumbers in the format of shownTree(); a change to that list has to be made here as
// well.
const QString kAllShown = QStringLiteral("Общие: 1 2 5 6 42 44 45 60 61");

// Expected at the end of the export and import messages, after a blank line.
const QString kNote = QStringLiteral(
    "Описание параметров прочитано не полностью: параметры, не описанные в нём, не показаны и здесь не учтены.");

} // namespace

// Qt Test runs each _data slot to fill a table and then calls the slot of the same name once per
// row. Each row builds its own simulated device and dialog, so rows share no state beyond the
// constants above.
class TestParamsPartialMapping : public QObject
{
    Q_OBJECT

private slots:
    // A native file dialog has no Qt widgets inside, so ModalDriver could not fill in a path; Qt's
    // own dialog is requested before a test opens one.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    // Runs after each row, so whatever endOfTest() reports is charged to the row that caused it.
    void cleanup() { QCOMPARE(endOfTest(), QStringList()); }

    void noticeSaysWhyAndWhereTheReadingStopped_data();
    void noticeSaysWhyAndWhereTheReadingStopped();
    void filesOfAPartialTreeSayParametersAreMissing_data();
    void filesOfAPartialTreeSayParametersAreMissing();
};

void TestParamsPartialMapping::noticeSaysWhyAndWhereTheReadingStopped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("first"); // the first parameter's name
    QTest::addColumn<QString>("expected"); // the notice; empty when there is none

    // 1e309 is above the largest double, about 1.8e308. It stands after the number, name and type
    // of the first parameter, which is why that parameter is still expected in the tree.
    const QString outOfRange = mapping([](int i) { return parameter(i, i == 0 ? QStringLiteral(R"(, "max": 1e309)") : QString()); });
    QTest::newRow("a number out of range in the first parameter")
        << outOfRange << QStringList{QStringLiteral("Общие: 1")} << QStringLiteral("П1")
        << notice(QStringLiteral("число 1e309 вне допустимого диапазона") + place(1, outOfRange.indexOf(QLatin1String("1e309")) + 1),
                  QStringLiteral("после параметра «П1» (#1)"));

    const QString whole = mapping();
    // Number 42 is at index 4, so the cut keeps four parameters and ends with the comma and space
    // after "П4" (#6). The end of the text is reported one past its last character, hence
    // cut.size() + 1.
    const QString cut = whole.left(whole.indexOf(QLatin1String(R"({"number": 42)")));
    QTest::newRow("cut off between parameters")
        << cut << QStringList{QStringLiteral("Общие: 1 2 5 6")} << QStringLiteral("П1")
        << notice(QStringLiteral("текст описания обрывается") + place(1, cut.size() + 1), QStringLiteral("после параметра «П4» (#6)"));

    QStringList parameters;
    for (int i = 0; i < kNumbers.size(); ++i)
        parameters << parameter(i);
    const QString twoLines = QStringLiteral(R"([{"section": "Общие", "parameters": [)") + parameters.at(0)
        + QStringLiteral(", ") + parameters.at(1) + QStringLiteral("\n  ") + parameters.mid(2).join(QStringLiteral(", "))
        + QStringLiteral("]}]");
    QTest::newRow("a comma missing on the second line")
        << twoLines << QStringList{QStringLiteral("Общие: 1 2")} << QStringLiteral("П1")
        << notice(QStringLiteral("ошибка в записи JSON") + place(2, 3), QStringLiteral("после параметра «П2» (#2)"));

    // Dropping the last bracket leaves the outer array open, and 3000 nested arrays follow the
    // finished section. The nine parameters are therefore shown, and this reason is expected
    // without a position.
    QTest::newRow("nested too deep after the section")
        << whole.left(whole.size() - 1) + QStringLiteral(", ") + QString(3000, QLatin1Char('[')) << QStringList{kAllShown}
        << QStringLiteral("П1") << notice(QStringLiteral("слишком глубокая вложенность"), QStringLiteral("после параметра «П9» (#61)"));

    // No section exists yet, so the tree is empty and the name check is skipped; the notice says
    // "до первого параметра" in place of naming a parameter.
    QTest::newRow("nothing but the opening bracket")
        << QStringLiteral("[") << QStringList() << QString()
        << notice(QStringLiteral("текст описания обрывается") + place(1, 2), QStringLiteral("до первого параметра"));

    // What no longer ends the reading.
    const QString loneHalf = mapping([](int i) { return i == 0 ? QStringLiteral(R"({"number": 1, "name": "\ud800", "type": "int"})") : parameter(i); });
    // The lone half is expected to become U+FFFD, with the rest of the mapping read and no notice.
    QTest::newRow("a lone surrogate as the first name")
        << loneHalf << QStringList{kAllShown} << QStringLiteral("\ufffd") << QString();
    // Plain JSON has no comments, so this row checks that a text with one treats the lone half in
    // the same way.
    QTest::newRow("a lone surrogate as the first name, the mapping with a comment")
        << QStringLiteral("// описание\n") + loneHalf << QStringList{kAllShown} << QStringLiteral("\ufffd") << QString();
    QTest::newRow("a high half followed by another escape")
        << mapping([](int i) { return i == 0 ? QStringLiteral(R"({"number": 1, "name": "\udbff\u0416", "type": "int"})") : parameter(i); })
        << QStringList{kAllShown} << QStringLiteral("\ufffdЖ") << QString();
    QTest::newRow("a byte-order mark before the text")
        << QStringLiteral("\ufeff") + whole << QStringList{kAllShown} << QStringLiteral("П1") << QString();
    QTest::newRow("a byte-order mark before a text with a comment")
        << QStringLiteral("\ufeff/* описание */") + whole << QStringList{kAllShown} << QStringLiteral("П1") << QString();
    // The control row: an intact mapping must leave the notice hidden and empty.
    QTest::newRow("a whole mapping") << whole << QStringList{kAllShown} << QStringLiteral("П1") << QString();
}

void TestParamsPartialMapping::noticeSaysWhyAndWhereTheReadingStopped()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QString, first);
    QFETCH(QString, expected);

    // Declared before the dialog, so it is destroyed after it and the executor outlives its user.
    ConnectedDevice device(worldWithMapping(text));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    // The visibility and geometry checks below need a window that has really been shown and laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(mappingArrived(&dialog));

    // The tree shows what was read, with the notice above it when that is not all.
    QVERIFY(tree(&dialog)->isVisible());
    QCOMPARE(shownTree(&dialog), shown);
    // firstName() has nothing to read from an empty tree.
    if (!shown.isEmpty())
        QCOMPARE(firstName(&dialog), first);
    // The label must exist in rows without a notice too, where it is hidden and its text is empty.
    QLabel *line = partialNotice(&dialog);
    QVERIFY(line);
    QCOMPARE(line->isVisible(), !expected.isEmpty());
    QCOMPARE(line->text(), expected);
    if (!expected.isEmpty()) {
        // The notice quotes parameter names taken from the mapping; as plain text, markup
        // characters in a name are shown and not interpreted.
        QCOMPARE(line->textFormat(), Qt::PlainText);
        // Both rectangles are relative to the parent widget, so the comparison relies on the label
        // and the tree sharing one.
        QVERIFY(line->geometry().bottom() < tree(&dialog)->geometry().top());
    }
    dialog.reject();
}

void TestParamsPartialMapping::filesOfAPartialTreeSayParametersAreMissing_data()
{
    QTest::addColumn<QString>("file"); // "json", "csv" for an export, "import" for an import
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("JSON export") << QStringLiteral("json") << QStringLiteral("Экспорт настроек")
                                 << QStringLiteral("Файл записан.\n\n") + kNote;
    QTest::newRow("CSV export") << QStringLiteral("csv") << QStringLiteral("Экспорт настроек")
                                << QStringLiteral("Файл записан.\n\n") + kNote;
    // The count of one comes from the import file written in the test, which holds a value for
    // parameter 1 alone.
    QTest::newRow("import") << QStringLiteral("import") << QStringLiteral("Импорт настроек")
                            << QStringLiteral("Импортирован 1 параметр; он будет записан в устройство кнопкой «Сохранить и выйти»\n\n")
            + kNote;
}

// The message that ends the work is the one place that can say what the file lacks.
void TestParamsPartialMapping::filesOfAPartialTreeSayParametersAreMissing()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const QString whole = mapping();
    // The same cut as in the notice test: parameters 1, 2, 5 and 6 are shown, so the imported
    // parameter 1 is among them.
    ConnectedDevice device(worldWithMapping(whole.left(whole.indexOf(QLatin1String(R"({"number": 42)")))));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The import row uses params.json as well; "csv" is the one value that changes the extension.
    const QString path = dir.filePath(QStringLiteral("params.") + (file == QLatin1String("csv") ? file : QStringLiteral("json")));
    if (file == QLatin1String("import")) {
        // The QFile closes at the end of this block, which flushes the data before the dialog
        // opens the file.
        QFile import(path);
        QVERIFY(import.open(QIODevice::WriteOnly));
        import.write(R"({"info": {"Model": 61}, "params": {"1": 7}})");
    }

    ModalDriver::SeenBox box;
    QStringList unexpected;
    // Queued before the click, because the modal dialogs hold up the code that opens them until
    // they are answered. The order matters: first the file dialog gets the path, then the message
    // box is recorded and confirmed, and a further dialog would be rejected and noted in
    // `unexpected`.
    ModalDriver::whenModal({ModalDriver::answerFileDialog(path), ModalDriver::recordAndClick(&box, QStringLiteral("OK")),
                            rejectUnexpected(&unexpected)});
    // Export is started through its menu, by position: action 0 is JSON and action 1 is CSV, so
    // reordering the menu breaks these rows.
    if (file == QLatin1String("import"))
        QTest::mouseClick(button(&dialog, QStringLiteral("pbtnImport")), Qt::LeftButton);
    else
        button(&dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(file == QLatin1String("csv") ? 1 : 0)->trigger();
    // The last queued action has nothing to answer when things go well, and is dropped here so
    // that it cannot act on a later dialog.
    ModalDriver::clearActions();

    QCOMPARE(unexpected, QStringList());
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    // For an import the file was written by the test itself, so its size would prove nothing.
    if (file != QLatin1String("import"))
        QVERIFY(QFile(path).size() > 0);
    dialog.reject();
}

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestParamsPartialMapping)
#include "tst_params_partial_mapping.moc"
