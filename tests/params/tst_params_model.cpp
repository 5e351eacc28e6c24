// The parameter tree built from the mapping: its shape, texts, flags and the change warning.
#include "driver/DriverException.h"
#include "driver/HandleExecutor.h"
#include "params/MappingReader.h"
#include "params/ParamsModel.h"
#include "params/ParamsWriting.h"
#include "driver/HandleExecutor.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

// A world with one device on the channel that a new handle opens, holding `settings`;
// `mapping` is the world's "mapping" or "mappingText" member.
QString deviceWorld(const QString &mapping, const QString &settings = QStringLiteral("{}"))
{
    // The mapping goes in as a complete "key": value member, since it lands right after the
    // opening brace. Both places are filled by one arg() call, which does not look again at what
    // it has put in, so a percent sign with a digit inside the mapping or the settings stays as it
    // is.
    return QStringLiteral(R"({%1, "devices": [{"model": 61, "name": "T", "serial": "1",
        "version": "1", "configuration": "1", "channel": {"port": 1, "usbDevicePath": ""},
        "settings": %2}]})")
        .arg(mapping, settings);
}

// For mappings that are JSON themselves: the sections become part of the world's own document, so
// a broken text here would break the whole world. Cut-off or malformed mappings go through
// mappingTextMember() instead.
QString mappingMember(const QString &sections)
{
    return QStringLiteral("\"mapping\": ") + sections;
}

// Carries the mapping as a JSON string, so the world stays readable whatever the text holds: half
// a document, bare words or thousands of open brackets.
QString mappingTextMember(const QString &text)
{
    // QJsonDocument takes an array or an object at its top, not a bare string. The text is
    // therefore wrapped in a one-element array to get its escaping done, and the two brackets are
    // cut off: ["ab"] is 6 bytes, and mid(1, 4) leaves "ab" with its quotes. Compact output
    // matters, as the indented form would put line breaks inside the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QStringLiteral("\"mappingText\": ") + QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Tests address these parameters by row, which is the number less one: row 2 is the list, number
// 3. Inserting a parameter anywhere but at the end shifts the rows that the tests rely on. Number
// 1 has limits and number 7 has none, so both cases of an int are at hand.
const char *const oneOfEach = R"([{"section": "Все", "parameters": [
    {"number": 1, "name": "Число", "type": "int", "min": -10, "max": 20},
    {"number": 2, "name": "Текст", "type": "string", "max_length": 48, "mask": "999", "validator": "IPv4"},
    {"number": 3, "name": "Список", "type": "list", "values": [{"key": 4, "description": "Четыре"},
                                                              {"key": 9, "description": "Девять"}]},
    {"number": 4, "name": "Флаг", "type": "bool", "is_local": true},
    {"number": 5, "name": "Клише", "type": "string", "is_cliche": true, "max_length": 40,
     "can_double_width": 1, "can_picture": 0, "can_line_feed": 1, "can_alignment": 2, "can_font": 1},
    {"number": 6, "name": "Цвет", "type": "color"},
    {"number": 7, "name": "Закрытый", "type": "int"}
]}])";

// Keys are the parameter numbers of oneOfEach. The list is held as an int that must be one of its
// keys, here 9 for "Девять". The colour 16744448 is 0xFF8000, that is 255, 128, 0.
const char *const oneOfEachSettings = R"({
    "1": {"type": "int", "value": 5}, "2": {"type": "string", "value": "abc"},
    "3": {"type": "int", "value": 9}, "4": {"type": "bool", "value": true},
    "5": {"type": "string", "value": "»Привет"}, "6": {"type": "color", "value": 16744448},
    "7": {"type": "int", "value": 1}})";

} // namespace

// Checks ParamsModel against a simulated device. A typical test builds a SimWorld from a JSON
// text, has openModel() make the model over its handle, then looks at cells, flags and signals and
// at the driver calls the simulator has traced. Values are read lazily on another thread, so a
// test either calls readAllValues() first or waits in the event loop. Warning boxes are answered
// by ModalDriver actions, which must be queued before the setData() that opens the box. The
// executor and the parent widget are shared members, replaced by each openModel() and released in
// cleanup().
class TestParamsModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name after each test function, and after each row of a
    // data-driven one; it is not run as a test itself.
    void cleanup();

    void tree_dropsSectionsWithoutParameters();
    void tree_tooltips();
    void tree_headers();
    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row. The two are matched by name, so they have to be renamed
    // together.
    void tree_untypedParameterBehavesAsInt_data();
    void tree_untypedParameterBehavesAsInt();
    void tree_objectTopLevelRaises();
    void tree_plainReadingMatchesTheParse_data();
    void tree_plainReadingMatchesTheParse();
    void tree_hostileMappingShowsWhatItCan_data();
    void tree_hostileMappingShowsWhatItCan();
    void tooltip_valueSaysWhatTheEditorTakes_data();
    void tooltip_valueSaysWhatTheEditorTakes();
    void deferred_readsOffTheGuiThreadAndFillIn();
    void tree_otherTopLevelsGiveEmptyTree_data();
    void tree_otherTopLevelsGiveEmptyTree();
    void tree_cutOffMappingShowsWhatWasParsed();
    void tree_rolesStoredOnlyWhenPresent();
    void tree_modelTester();
    void tree_readsNothingUntilAValueIsAsked();

    void item_rowsFollowRemovals();

    void data_valueColumnRoles();
    void flags_perCell();

    void setData_warningAsksAgainstValueRead();
    void setData_warningAnswers_data();
    void setData_warningAnswers();
    void setData_noWarningWithoutText();
    void setData_onlyValueRoles();
    void setData_beforeTheFirstReadIsKept();
    void setData_emitsDataChangedForTheCell();
    void setData_listDescriptionMapsToSmallestKey();

private:
    // The caller does not delete the model: it is created with m_parent as its parent and goes
    // when cleanup() resets that widget.
    ParamsModel *openModel(SimWorld &sim);
    // Reads every value now, as the view does once every row has been shown.
    static void readAllValues(ParamsModel *model);

    // The model is given a reference to this executor, so the executor has to outlive it. Members
    // are destroyed in reverse order of declaration, which takes m_parent down first; swapping
    // these two lines would turn that round.
    std::unique_ptr<HandleExecutor> m_executor;
    std::unique_ptr<QWidget> m_parent;
};

// Opens the device, reads the mapping from it and builds the model, leaving every value unread. A
// second call in the same test replaces the parent first and the executor after it, so a pointer
// from the first call must not be used any more.
ParamsModel *TestParamsModel::openModel(SimWorld &sim)
{
    m_parent = std::make_unique<QWidget>();
    // Any result but 0 means the device did not open. qFatal ends the whole run, as the helper
    // returns a pointer and has no way to fail just one test.
    if (libzorv_open(sim.handle()) != 0)
        qFatal("the test device does not answer");
    m_executor = std::make_unique<HandleExecutor>(sim.handle());
    // The mapping is read here through the bare handle, on the test's own thread; the model gets
    // the finished text and uses the executor for what it reads later.
    auto *model = new ParamsModel(readParametersMapping(sim.handle()), *m_executor, m_parent.get());
    // Opening the device and reading the mapping leave calls in the trace. Without clearing them,
    // the tests that count calls or look at the thread of each call would see these too.
    SimWorld::clearTrace();
    return model;
}

// Gathers the items of the parameter rows, not of the sections, and reads them in one readNow().
// After it a cell answers with its value at once, so a test needs no event loop and no waiting
// between data() calls.
void TestParamsModel::readAllValues(ParamsModel *model)
{
    QVector<ParamsModelItem *> items;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        for (int p = 0; p < model->rowCount(section); ++p)
            items << model->itemFor(model->index(p, 0, section));
    }
    // The list spans all sections, so the values come in one request however many sections the
    // mapping has.
    model->readNow(items);
}

// Leaves nothing of one test for the next, and fails a test that left a queued answer or an open
// window behind.
void TestParamsModel::cleanup()
{
    // The parent goes before the executor, because the model under it holds a reference to that
    // executor.
    m_parent.reset();
    m_executor.reset();
    // An answer still queued means that a box the test expected never appeared. Tests that expect
    // no box leave their answer unused on purpose, so they must call clearActions() themselves
    // before they end.
    QVERIFY(ModalDriver::allActionsRun());
    ModalDriver::clearActions();
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

// Covers both ways to have no parameters: an empty list and no list at all. Of four sections in
// the mapping, the second and the fourth are left.
void TestParamsModel::tree_dropsSectionsWithoutParameters()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([
        {"section": "Пустой", "parameters": []},
        {"section": "Флаги", "parameters": [{"number": 3, "name": "x", "type": "bool"}]},
        {"section": "Без списка"},
        {"section": "Ещё", "parameters": [{"number": 4, "name": "y", "type": "int"}]}])"))));
    ParamsModel *model = openModel(sim);

    QCOMPARE(model->rowCount(), 2);
    const QModelIndex flags = model->index(0, 0);
    const QModelIndex more = model->index(1, 0);
    QCOMPARE(flags.data().toString(), QStringLiteral("Флаги"));
    QCOMPARE(more.data().toString(), QStringLiteral("Ещё"));
    QCOMPARE(model->rowCount(flags), 1);
    QCOMPARE(model->index(0, 0, flags).data().toString(), QStringLiteral("x"));
    // The rows of the sections left are what the view sees, not their places in the mapping.
    QCOMPARE(model->parent(model->index(0, 1, more)), more);
    // "Ещё" is at place 3 in the mapping, counted from 0, and has to report row 1. A row kept from
    // the mapping would make parent() give an index that the view does not know.
    QCOMPARE(model->itemFor(more)->row(), 1);
}

// Three forms of tooltip: a section repeats its title, a name cell gives number and name, and a
// value cell adds a second line. The parameter has no limits here, so that line shows the range 0
// to 65535.
void TestParamsModel::tree_tooltips()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([
        {"section": "Раздел", "parameters": [{"number": 7, "name": "x", "type": "int"}]}])"))));
    ParamsModel *model = openModel(sim);

    const QModelIndex section = model->index(0, 0);
    QCOMPARE(section.data(Qt::ToolTipRole).toString(), QStringLiteral("Раздел"));
    QCOMPARE(model->index(0, 0, section).data(Qt::ToolTipRole).toString(), QStringLiteral("Параметр #7 (x)"));
    // The value's tooltip adds what its editor accepts.
    QCOMPARE(model->index(0, 1, section).data(Qt::ToolTipRole).toString(), QStringLiteral("Параметр #7 (x)\nот 0 до 65535"));
}

// Headers do not depend on the tree, so an empty mapping will do. Text is given for the two
// columns, horizontally and in the display role; other sections, orientations and roles must
// answer with an invalid value.
void TestParamsModel::tree_headers()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral("[]"))));
    ParamsModel *model = openModel(sim);

    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Параметр"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Значение"));
    QVERIFY(!model->headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
}

void TestParamsModel::tree_untypedParameterBehavesAsInt_data()
{
    // Each fragment brings its own trailing comma, so that leaving the member out altogether still
    // gives valid JSON. Type words are matched exactly: "String" with a capital letter is as
    // unknown as "text".
    QTest::addColumn<QString>("typeMember");
    QTest::newRow("capital letter") << QStringLiteral(R"("type": "String",)");
    QTest::newRow("unknown word") << QStringLiteral(R"("type": "text",)");
    QTest::newRow("absent") << QString();
}

// Follows a parameter without a known type from the mapping to the device and back: it is shown,
// read and written as an int, and the members meant for other types have no effect on it.
void TestParamsModel::tree_untypedParameterBehavesAsInt()
{
    QFETCH(QString, typeMember);
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 9, "name": "Имя", %1 "is_local": 1, "max_length": 5, "mask": "999"}]}])")
                                               .arg(typeMember)),
        QStringLiteral(R"({"9": {"type": "double", "value": 42.7}})")));
    ParamsModel *model = openModel(sim);
    readAllValues(model);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    ParamsModelItem *item = model->itemFor(value);

    // The two answers differ on purpose. TypeRole stays invalid, which tells that the mapping gave
    // no usable type, while type() falls back to 0, the number an int has.
    QVERIFY(!item->data(TypeRole).isValid());
    QCOMPARE(item->type(), 0);
    QVERIFY(!item->isLocal());
    QVERIFY(!item->data(MaxRole).isValid());
    // The fraction is dropped and not rounded: 42.7 shows as 42, where rounding would give 43.
    QCOMPARE(value.data(), QVariant(42));
    // The getter follows the type the device holds the value in, a double here, not the type the
    // item counts as.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_get_param_double")).size(), 1);
    QVERIFY(sim.calls(QStringLiteral("libzorv_get_param_str")).isEmpty());

    // Stores 43 over the 42 that was read, which marks the item as changed;
    // writeChangedParameters() below has something to write only because of this. The trace is
    // cleared in between, so only the calls of the write are looked at.
    QVERIFY(model->setData(value, 43));
    SimWorld::clearTrace();
    HandleExecutor executor(sim.handle());
    QVERIFY(writeChangedParameters(model, executor).committed);
    // Keeps the calls whose first argument is 65651, so other int parameters set during the write
    // do not disturb the count. The comma in the filter stops a longer number with the same
    // beginning from matching.
    const QStringList written = sim.calls(QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("(65651,"));
    QCOMPARE(written.size(), 1);
    // The value goes back as an int although the device held a double.
    QVERIFY2(written.at(0).contains(QStringLiteral("(65651, 43)")), qPrintable(written.at(0)));
}

// An object with members at the top is refused with an exception, unlike the empty object in
// tree_otherTopLevelsGiveEmptyTree, which gives an empty tree. The model is built directly from a
// text here, since openModel() would take the mapping from the device.
void TestParamsModel::tree_objectTopLevelRaises()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral("[]"))));
    QWidget parent;
    HandleExecutor executor(sim.handle());
    QVERIFY_EXCEPTION_THROWN(ParamsModel(QStringLiteral(R"({"section": "A", "parameters": []})"), executor, &parent),
        std::exception);
    // Said in Russian, not in the JSON library's English.
    try {
        // The exception has to come from the constructor itself. If it returned, QFAIL would end
        // the test.
        ParamsModel model(QStringLiteral(R"({"section": "A"})"), executor, &parent);
        QFAIL("no exception");
    } catch (const std::exception &e) {
        // The whole message is compared, with the code in brackets in front, so a change of
        // wording has to be made here as well.
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("[-1] Описание параметров ККТ от драйвера не читается: вместо списка разделов пришёл объект"));
    }
}

namespace {

// Everything an item of the tree holds, one line an item, in walk order.
QStringList describeTree(const ParamsModelItem &item, int level = 0)
{
    // Fixed facts come first, then one field per role. The level is part of the line, so an item
    // that ends up under another parent changes the result even when all its own fields agree.
    QStringList fields{QString::number(level), QString::number(item.number()), item.name(),
                       QString::number(item.isParameter()), QString::number(item.type()),
                       QString::number(item.isLocal()), item.onChangeWarning()};
    // Relies on ValueRole being the first and ColorValueRole the last of an unbroken run of role
    // numbers. A role added outside that run would not be compared.
    for (int role = ValueRole; role <= ColorValueRole; ++role) {
        const QVariant value = item.data(role);
        // The type name stands before the text, so that an int 1 and a string "1" differ: int:1
        // against QString:1. A dash stands for a role that is not stored at all, which is not the
        // same as one stored as 0 or as an empty text.
        fields << (value.isValid() ? QString::fromLatin1(value.typeName()) + QLatin1Char(':') + value.toString()
                                   : QStringLiteral("-"));
    }
    QStringList lines{fields.join(QLatin1Char('|'))};
    // Children follow their parent directly and in row order, so two trees give equal lists only
    // if the order of their rows agrees too.
    for (int row = 0; row < item.childCount(); ++row)
        lines << describeTree(*item.child(row), level + 1);
    return lines;
}

// Whether the one-pass reading takes a text, nothing else.
class IgnoringVisitor : public MappingVisitor
{
public:
    void beginSection() override {}
    // The fields are left unread. Whether a text is accepted must therefore not depend on the
    // visitor asking for them.
    void parameter(MappingFields &) override {}
    void endSection(const Json::Value *) override {}
};

} // namespace

// A plain mapping is read in one pass, without the JSON library's document; what it gives must
// be what the library's parse gives, member kinds, escapes, numbers and repeats included. What
// is not plain goes to the library's parse.
void TestParamsModel::tree_plainReadingMatchesTheParse_data()
{
    QTest::addColumn<QString>("mapping");
    // True where readPlainMapping() has to take the text by itself. Rows with false are compared
    // as well: there buildTree() has to reach the same result by the other way.
    QTest::addColumn<bool>("plain");

    QTest::newRow("escapes and Cyrillic")
        << QStringLiteral(R"([{"section": "Раз\"дел\u0416", "parameters": [{"number": 1, "name": "a\"b\\c\/d\u00e9\t\n",
               "type": "string", "mask": "\u0041", "on_change_warning": "Точно?"}]}])")
        << true;
    // Values at and past the edges: 3000000000 is above the largest 32-bit int, -2147483649 is one
    // below the smallest, and the two longest numbers are the limits of unsigned and signed 64-bit
    // integers. 1e3, 2.0 and 1E1 are whole numbers in real notation. The row does not say what
    // each becomes, just that both readings agree.
    QTest::newRow("numbers of every kind")
        << QStringLiteral(R"([{"section": "S", "parameters": [
               {"number": 3000000000, "name": "big", "type": "int", "min": -2147483649, "max": 1e3},
               {"number": 1.5, "name": 7, "type": "int", "min": -0, "max": 18446744073709551615},
               {"number": -9223372036854775808, "name": true, "type": "string", "max_length": 2.0, "can_font": 1E1},
               {"number": 4, "name": null, "type": "list", "values": [{"key": 1.0, "description": 2}, {"key": 99999999999}]}]}])")
        << true;
    // With the last one counting, this is section "B" with a parameter "y" of type bool that is
    // not local.
    QTest::newRow("members given twice, the last counts")
        << QStringLiteral(R"([{"section": "A", "section": "B", "parameters": [
               {"number": 1, "name": "x", "name": "y", "type": "color", "type": "bool", "is_local": 1, "is_local": 0}]}])")
        << true;
    // Elements that are not objects, unknown members with nested contents, a key given twice in a
    // list and a title that is an object: none of these makes a text less plain. Neither does the
    // word after the closing bracket.
    QTest::newRow("members and elements passed over")
        << QStringLiteral(R"([5, "текст", null, [1, [2]], {"x": {"y": [true, false, null]}},
               {"parameters": [3, [], {"number": 2, "name": "б", "type": "list", "extra": {"a": [{}]},
                                       "values": [{"description": "один", "key": 1}, {"key": 1, "description": "два"}]}],
                "section": {"a": 1}},
               {"section": "Пусто", "parameters": {"a": 1}}] trailing)")
        << true;
    // One comment is enough to send the text to the library's parse, however ordinary the rest is.
    QTest::newRow("comments") << QStringLiteral(R"([// a
               {"section": "A", "parameters": [{"number": 1, "name": "x", "type": "int"}]}])")
        << false;
    QTest::newRow("cut off") << QStringLiteral(R"([{"section": "A", "parameters": [{"number": 1, "name": "x", "type": "int"}, {"numb)")
        << false;
    QTest::newRow("trailing comma") << QStringLiteral(R"([{"section": "A", "parameters": [{"number": 1, "type": "int",}]}])")
        << false;
    // The title holds a proper pair, a low half alone, a high half followed by a letter, and a
    // high half at the very end. Both readings have to turn the lone halves into the same
    // characters.
    QTest::newRow("surrogate pairs and halves on their own")
        << QStringLiteral(R"([{"section": "\ud83d\ude00 \udc00 \ud800\u0041 \ud800", "parameters": [{"number": 1}]}])")
        << true;
    // The mark is in an ordinary literal, so here the character itself is put in front of the
    // text, not an escape for the JSON reader to decode.
    QTest::newRow("a byte-order mark in front")
        << QStringLiteral("\ufeff") + QStringLiteral(R"([{"section": "A", "parameters": [{"number": 1, "name": "x"}]}])")
        << true;
    QTest::newRow("comments and a surrogate half on its own")
        << QStringLiteral(R"([/* "\ud800 */ {"section": "\ud800x", "parameters": [{"number": 1, "name": "\udbff\ud800\udc00"}]}])")
        << false;
    // The largest double is about 1.8e308, so 1e400 does not fit. It makes the text not plain even
    // though nothing uses the member it stands in, unlike the members passed over in an earlier
    // row.
    QTest::newRow("a number no double holds, in a member passed over")
        << QStringLiteral(R"([{"section": "A", "parameters": [{"number": 1, "name": "x", "type": "int"}, {"number": 2, "extra": 1e400}]}])")
        << false;
    // The exception among repeated members. In a single pass the parameters of the first list have
    // gone by before the second is seen, so "the last counts" cannot be decided in time, and the
    // text is left to the library's parse.
    QTest::newRow("two parameter lists")
        << QStringLiteral(R"([{"section": "A", "parameters": [{"number": 1}], "parameters": [{"number": 2}]}])")
        << false;
    // Has members, so this is expected to end in an exception and not in a tree; the test takes
    // its catch branch.
    QTest::newRow("an object at the top") << QStringLiteral(R"({"section": "A"})") << false;
}

// Uses buildTreeFromParse() as the reference and buildTree() as the function under test, after
// checking which of the two ways the text should take.
void TestParamsModel::tree_plainReadingMatchesTheParse()
{
    QFETCH(QString, mapping);
    QFETCH(bool, plain);
    // toStdString() gives UTF-8, so the Cyrillic texts reach both readings as several bytes a
    // letter.
    const std::string text = mapping.toStdString();
    IgnoringVisitor visitor;
    QCOMPARE(readPlainMapping(text, visitor), plain);
    std::unique_ptr<ParamsModelItem> parsed;
    try {
        parsed = ParamsModel::buildTreeFromParse(text);
    } catch (const DriverException &) {
        // Where the reference throws there is no tree to compare. What remains to check is that
        // buildTree() throws the same kind of exception and does not return a partial tree.
        QVERIFY_EXCEPTION_THROWN(ParamsModel::buildTree(text), DriverException);
        return;
    }
    const QStringList expected = describeTree(*parsed);
    // The root alone gives one line. Without this check, two readings that both lost everything
    // would count as equal.
    QVERIFY(expected.size() > 1);
    QCOMPARE(describeTree(*ParamsModel::buildTree(text)), expected);
}

// Texts the JSON library would throw on (too deep, members of the wrong kind) show what can be
// shown; every cell of the tree can then be read in every role without an exception.
void TestParamsModel::tree_hostileMappingShowsWhatItCan_data()
{
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<QStringList>("shape"); // per section: "title: name/number/type, ..."

    // Brackets that are opened 3000 deep and never closed, so the text is cut off as well as
    // nested too deep.
    const QString deep = QString(3000, QLatin1Char('['));
    // The depth is reached after the first section has been closed, and that section has to stay
    // as it was.
    QTest::newRow("nested too deep after a good section")
        << QStringLiteral(R"([{"section": "А", "parameters": [{"number": 1, "name": "а", "type": "int"}]}, )") + deep
        << QStringList{QStringLiteral("А: а/1/0")};
    // The list's choices are lost, but the number, name and type read before them are kept: type 2
    // is the list.
    QTest::newRow("nested too deep inside a parameter")
        << QStringLiteral(R"([{"section": "А", "parameters": [{"number": 1, "name": "а", "type": "list", "values": )") + deep
        << QStringList{QStringLiteral("А: а/1/2")};
    // One section is left. Its title is not a text and reads as empty. The first parameter keeps
    // nothing: no name, number 0, no type, hence "/0/-". 5.5 reads as number 5. "Пусто" has an
    // object in place of its list, and the last section has no element that is an object, so both
    // are dropped like sections without parameters.
    QTest::newRow("members of the wrong kind read as absent")
        << QStringLiteral(R"([{"section": ["x"], "parameters": [
               {"number": "семь", "name": {"a": 1}, "type": 5, "is_local": "да"},
               {"number": 2, "name": "б", "type": "int", "min": "x", "max": [1]},
               {"number": 3, "name": "в", "type": "string", "is_cliche": "да", "max_length": -5, "mask": [1],
                "can_font": "x"},
               {"number": 4, "name": "г", "type": "list", "values": "x"},
               {"number": 5.5, "name": "д", "type": "list", "values": [1, {"key": "x"}, {"key": 2, "description": [1]},
                                                                     {"key": 3, "description": "три"}]}]},
              {"section": "Пусто", "parameters": {"a": 1}}, 7, "текст", {"parameters": [3, null]}])")
        << QStringList{QStringLiteral(": /0/-, б/2/0, в/3/1, г/4/2, д/5/2")};
}

// The text goes in as a string, as it would not survive as part of the world's JSON. The test
// passes if the shape matches and no read of any cell throws; an exception would end it.
void TestParamsModel::tree_hostileMappingShowsWhatItCan()
{
    QFETCH(QString, mapping);
    QFETCH(QStringList, shape);
    SimWorld sim(deviceWorld(mappingTextMember(mapping)));
    ParamsModel *model = openModel(sim);
    // The world has no settings for these parameters, so the loop below also goes over cells whose
    // values the device did not give.
    readAllValues(model);

    QStringList seen;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        QStringList parameters;
        for (int p = 0; p < model->rowCount(section); ++p) {
            const ParamsModelItem *item = model->itemFor(model->index(p, 0, section));
            const QVariant type = item->data(TypeRole);
            // A missing type shows as a dash. Taking type() here would give 0 and hide the
            // difference between an int and a parameter without a type.
            parameters << QStringLiteral("%1/%2/%3").arg(item->name()).arg(item->number())
                              .arg(type.isValid() ? type.toString() : QStringLiteral("-"));
            for (int column = 0; column < 2; ++column) {
                // Starts at 0, which is Qt::DisplayRole, so the roles a view asks for by itself
                // are covered as well as the model's own up to ColorValueRole.
                for (int role = 0; role <= ColorValueRole; ++role)
                    model->index(p, column, section).data(role);
            }
        }
        seen << section.data().toString() + QStringLiteral(": ") + parameters.join(QStringLiteral(", "));
    }
    QCOMPARE(seen, shape);
}

void TestParamsModel::tooltip_valueSaysWhatTheEditorTakes_data()
{
    // A fragment of JSON members, put after the number and the name of one parameter; it must not
    // end in a comma.
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("int with limits") << QStringLiteral(R"("type": "int", "min": 1, "max": 99)")
                                     << QStringLiteral("Параметр #9 (п)\nот 1 до 99");
    QTest::newRow("int without limits: the editor's own range")
        << QStringLiteral(R"("type": "int")") << QStringLiteral("Параметр #9 (п)\nот 0 до 65535");
    // Each limit is replaced on its own: the given -10 is kept, and just the missing upper one
    // becomes 65535.
    QTest::newRow("int with a lower limit only") << QStringLiteral(R"("type": "int", "min": -10)")
                                                 << QStringLiteral("Параметр #9 (п)\nот -10 до 65535");
    QTest::newRow("text with a maximum length") << QStringLiteral(R"("type": "string", "max_length": 48)")
                                                << QStringLiteral("Параметр #9 (п)\nне длиннее 48 символов");
    // With no limit to tell, the second line is left out altogether and not shown empty.
    QTest::newRow("text without one") << QStringLiteral(R"("type": "string")") << QStringLiteral("Параметр #9 (п)");
    QTest::newRow("cliche with a maximum length")
        << QStringLiteral(R"("type": "string", "is_cliche": true, "max_length": 40)")
        << QStringLiteral("Параметр #9 (п)\nне длиннее 40 символов");
    QTest::newRow("list") << QStringLiteral(R"("type": "list", "values": [{"key": 1, "description": "а"},
                                               {"key": 2, "description": "б"}, {"key": 3, "description": "в"}])")
                          << QStringLiteral("Параметр #9 (п)\nвариантов выбора: 3");
    // A missing list of values counts as 0 choices; the line stays, unlike that of a text without
    // a maximum length.
    QTest::newRow("list without choices") << QStringLiteral(R"("type": "list")")
                                          << QStringLiteral("Параметр #9 (п)\nвариантов выбора: 0");
    QTest::newRow("bool") << QStringLiteral(R"("type": "bool")") << QStringLiteral("Параметр #9 (п)");
    QTest::newRow("colour") << QStringLiteral(R"("type": "color")") << QStringLiteral("Параметр #9 (п)");
}

void TestParamsModel::tooltip_valueSaysWhatTheEditorTakes()
{
    QFETCH(QString, parameter);
    QFETCH(QString, tooltip);
    SimWorld sim(deviceWorld(mappingMember(
        QStringLiteral(R"([{"section": "Р", "parameters": [{"number": 9, "name": "п", %1}]}])").arg(parameter))));
    ParamsModel *model = openModel(sim);
    const QModelIndex parameterRow = model->index(0, 0, model->index(0, 0));
    // Asks the value cell through its name cell's row; the name's own tooltip, checked next, must
    // stay a single line whatever the type.
    QCOMPARE(parameterRow.siblingAtColumn(1).data(Qt::ToolTipRole).toString(), tooltip);
    QCOMPARE(parameterRow.data(Qt::ToolTipRole).toString(), QStringLiteral("Параметр #9 (п)"));
    // Nothing is read for a tooltip.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
}

// With deferred reads a value answers empty at first and is read on another thread; the cell
// then fills in, and the model is busy only meanwhile.
void TestParamsModel::deferred_readsOffTheGuiThreadAndFillIn()
{
    // The order matters throughout: thread marks and spies come first, then the two requests, then
    // the event loop, and the results after that.
    SimWorld sim(deviceWorld(mappingMember(QString::fromUtf8(oneOfEach)), QString::fromUtf8(oneOfEachSettings)));
    ParamsModel *model = openModel(sim);
    // From here on the trace names the thread of each call. It has to be on before the first value
    // is asked, because the loop at the end expects a mark on every traced call.
    zorvsim_set_trace_threads(1);
    // Connected before the first data(), or the change to busy could be missed and the count would
    // never reach 2.
    QSignalSpy busy(model, &ParamsModel::busyChanged);
    QSignalSpy filled(model, &QAbstractItemModel::dataChanged);
    const QModelIndex section = model->index(0, 0);

    // Two cells are asked for, and both answer with an invalid value. Asking is what orders the
    // read: rows 0 and 2 are the only ones read in this test.
    QVERIFY(!model->index(0, 1, section).data().isValid());
    QVERIFY(!model->index(2, 1, section).data().isValid());
    // Nothing has reached the driver yet, although two values were asked for.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
    // QTRY_COMPARE runs the event loop while it waits, which is what lets the results come back to
    // this thread. Two signals for two cells mean one busy period for both, not one for each.
    QTRY_COMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    QVERIFY(!model->isBusy());
    // One signal for each cell that was asked for; cells that nobody asked for are not announced.
    QCOMPARE(filled.size(), 2);
    QCOMPARE(model->index(0, 1, section).data(), QVariant(5));
    QCOMPARE(model->index(2, 1, section).data().toString(), QStringLiteral("Девять"));

    // The test runs on the GUI thread, so this is the mark that no traced call may carry. The
    // closing bracket keeps thread 1 from matching thread 12.
    const QString gui = QStringLiteral("[thread %1]").arg(zorvsim_current_thread());
    const QStringList calls = sim.calls();
    // Still two: showing the values just above took them from the model and did not read them
    // again.
    QCOMPARE(calls.filter(QStringLiteral("libzorv_read_device_setting")).size(), 2);
    for (const QString &call : calls) {
        QVERIFY2(call.contains(QLatin1String("[thread ")), qPrintable(call));
        QVERIFY2(!call.endsWith(gui), qPrintable(call));
    }
}

void TestParamsModel::tree_otherTopLevelsGiveEmptyTree_data()
{
    QTest::addColumn<QString>("mapping");
    // Differs from an object with members, which raises an exception in tree_objectTopLevelRaises.
    QTest::newRow("empty object") << QStringLiteral("{}");
    QTest::newRow("number") << QStringLiteral("5");
    QTest::newRow("text") << QStringLiteral("\"разделы\"");
    QTest::newRow("not JSON") << QStringLiteral("разделы");
    QTest::newRow("nothing") << QString();
}

void TestParamsModel::tree_otherTopLevelsGiveEmptyTree()
{
    QFETCH(QString, mapping);
    // Passed as a string, because a bare word would make the world itself unreadable.
    SimWorld sim(deviceWorld(mappingTextMember(mapping)));
    ParamsModel *model = openModel(sim);
    QCOMPARE(model->rowCount(), 0);
}

// The text stops inside a member's name, in the second parameter of the second section. Everything
// read up to there is shown, including the section and the parameter that were never closed.
void TestParamsModel::tree_cutOffMappingShowsWhatWasParsed()
{
    SimWorld sim(deviceWorld(mappingTextMember(QStringLiteral(
        R"([{"section": "А", "parameters": [{"number": 1, "name": "а", "type": "int"}]},
            {"section": "Б", "parameters": [{"number": 2, "name": "б", "type": "bool"}, {"number": 3, "na)"))));
    ParamsModel *model = openModel(sim);

    QCOMPARE(model->rowCount(), 2);
    const QModelIndex second = model->index(1, 0);
    QCOMPARE(second.data().toString(), QStringLiteral("Б"));
    // Two rows: the complete "б" and the one that was cut off.
    QCOMPARE(model->rowCount(second), 2);
    QCOMPARE(model->index(0, 0, second).data().toString(), QStringLiteral("б"));
    QCOMPARE(model->itemFor(model->index(0, 0, second))->type(), static_cast<int>(ParamType::Bool));
    // The parameter cut off keeps what was read of it: its number, no name, no type.
    ParamsModelItem *cut = model->itemFor(model->index(1, 0, second));
    QCOMPARE(cut->number(), 3);
    QVERIFY(cut->name().isEmpty());
    QVERIFY(!cut->data(TypeRole).isValid());
}

// Checks what the mapping alone puts into the items, before any value is read. An absent member
// must leave its role invalid, so that "not given" can be told from 0.
void TestParamsModel::tree_rolesStoredOnlyWhenPresent()
{
    SimWorld sim(deviceWorld(mappingMember(QString::fromUtf8(oneOfEach))));
    ParamsModel *model = openModel(sim);
    const QModelIndex section = model->index(0, 0);
    // Takes a row counted from 0, so item(4) is the parameter with number 5.
    auto item = [&](int row) { return model->itemFor(model->index(row, 0, section)); };

    QCOMPARE(item(0)->data(TypeRole), QVariant(0));
    QCOMPARE(item(0)->data(MinRole), QVariant(-10));
    QCOMPARE(item(0)->data(MaxRole), QVariant(20));
    // Row 6 is an int without limits. The range 0 to 65535 shown in tooltips for such a parameter
    // is not stored in these roles.
    QVERIFY(!item(6)->data(MinRole).isValid());
    QVERIFY(!item(6)->data(MaxRole).isValid());

    QCOMPARE(item(1)->data(TypeRole), QVariant(1));
    // MaxRole serves two purposes: the largest value for an int, the largest number of characters
    // for a text. Code that reads it has to look at the type first.
    QCOMPARE(item(1)->data(MaxRole).toUInt(), 48u);
    QCOMPARE(item(1)->data(MaskRole).toString(), QStringLiteral("999"));
    QCOMPARE(item(1)->data(ValidatorRole).toString(), QStringLiteral("IPv4"));
    QVERIFY(!item(1)->data(CanFontRole).isValid());

    QCOMPARE(item(2)->data(TypeRole), QVariant(2));
    // The choices are kept in the item as JSON text, so whoever needs them has to parse that text.
    const QJsonArray values = QJsonDocument::fromJson(item(2)->data(ListValuesRole).toString().toUtf8()).array();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.at(1).toObject().value(QStringLiteral("description")).toString(), QStringLiteral("Девять"));

    QCOMPARE(item(3)->data(TypeRole), QVariant(3));
    QVERIFY(item(3)->isLocal());
    QVERIFY(!item(0)->isLocal());

    // The mapping calls this one "string" too; is_cliche is what makes it type 4 instead of 1.
    QCOMPARE(item(4)->data(TypeRole), QVariant(4));
    QCOMPARE(item(4)->data(MaxRole).toUInt(), 40u);
    QCOMPARE(item(4)->data(CanDoubleWidthRole), QVariant(1));
    // A 0 given in the mapping is stored as 0 and is valid, unlike the missing can_font of row 1
    // above.
    QCOMPARE(item(4)->data(CanPictureRole), QVariant(0));
    QCOMPARE(item(4)->data(CanLineFeedRole), QVariant(1));
    QCOMPARE(item(4)->data(CanAlignmentRole), QVariant(2));
    QCOMPARE(item(4)->data(CanFontRole), QVariant(1));

    QCOMPARE(item(5)->data(TypeRole), QVariant(5));
    // Building the tree must not count as reading or as changing a value, and no warning may
    // appear where the mapping gave none.
    for (int row = 0; row < 7; ++row) {
        QVERIFY(!item(row)->changed());
        QVERIFY(!item(row)->loaded());
        QVERIFY(item(row)->onChangeWarning().isEmpty());
    }
}

void TestParamsModel::tree_modelTester()
{
    // Parameter 7 is missing from the device, so one row is refused too.
    SimWorld sim(deviceWorld(mappingMember(QString::fromUtf8(oneOfEach)),
        QString::fromUtf8(oneOfEachSettings).replace(QStringLiteral(R"("7": {)"), QStringLiteral(R"("8": {)"))));
    // The values are still unread when the tester is attached, so it also watches the signals
    // caused by its own reading of the cells.
    ParamsModel *model = openModel(sim);
    // The tester checks the model when it is attached and again on the model's signals, and
    // reports a broken rule as a failure of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    QVERIFY(model->setData(value, 7));
    QCOMPARE(value.data(), QVariant(7));
    // Row 0 without a parent is the section. Its value cell holds no parameter and must refuse a
    // value.
    QVERIFY(!model->setData(model->index(0, 1), 7));
}

// An edit may come before the cell has been shown. The model then has to read the device's value
// first, or there would be nothing to compare the edit with: afterwards the value is 8 and the
// initial value is 1. Parameter 2 is not among the device's settings, so its read is refused and
// the edit with it.
void TestParamsModel::setData_beforeTheFirstReadIsKept()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 1, "name": "Число", "type": "int"}, {"number": 2, "name": "Нет", "type": "int"}]}])")),
        QStringLiteral(R"({"1": {"type": "int", "value": 1}})")));
    ParamsModel *model = openModel(sim);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    QVERIFY(model->setData(value, 8));
    QCOMPARE(value.data(), QVariant(8));
    QCOMPARE(value.data(InitialValueRole), QVariant(1));
    // One read in all: the one made for setData(). The data() calls after it find the item loaded.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_read_device_setting")).size(), 1);
    // A refused parameter takes no value at all.
    QVERIFY(!model->setData(model->index(1, 1, model->index(0, 0)), 8));
}

// Names, tooltips and flags are what a view asks for rows and columns it lays out, so they must
// cost no driver call. Only asking for a value orders a read.
void TestParamsModel::tree_readsNothingUntilAValueIsAsked()
{
    SimWorld sim(deviceWorld(mappingMember(QString::fromUtf8(oneOfEach)), QString::fromUtf8(oneOfEachSettings)));
    ParamsModel *model = openModel(sim);
    const QModelIndex section = model->index(0, 0);
    for (int row = 0; row < model->rowCount(section); ++row) {
        model->index(row, 0, section).data();
        model->index(row, 0, section).data(Qt::ToolTipRole);
        model->flags(model->index(row, 1, section));
    }
    QVERIFY(sim.calls(QStringLiteral("libzorv_read_device_setting")).isEmpty());
    // Three roles of one cell, all asked before the value has arrived. They have to share one read
    // and not order three.
    model->index(2, 1, section).data();
    model->index(2, 1, section).data(Qt::EditRole);
    model->index(2, 1, section).data(ListKeyRole);
    // The read finishes on another thread, so the event loop has to run before the calls can be
    // counted.
    QTRY_VERIFY(model->itemFor(model->index(2, 0, section))->loaded());
    QCOMPARE(sim.calls(QStringLiteral("libzorv_read_device_setting")).size(), 1);
}

// A row is a place among the children and has to move up when an earlier child is removed; a
// number belongs to the item and stays.
void TestParamsModel::item_rowsFollowRemovals()
{
    ParamsModelItem root(-1, QStringLiteral("r"), false, nullptr);
    for (int i = 0; i < 4; ++i)
        root.appendChild(new ParamsModelItem(i, QString::number(i), true, &root));
    // Leaves numbers 0, 2 and 3 in rows 0, 1 and 2.
    root.removeChild(1);
    // There is no row 7, and the call must change nothing: the count below is 3.
    root.removeChild(7);
    QCOMPARE(root.childCount(), 3);
    for (int row = 0; row < root.childCount(); ++row) {
        QCOMPARE(root.child(row)->row(), row);
        QCOMPARE(root.child(row)->parent(), &root);
    }
    QCOMPARE(root.child(1)->number(), 2);
    // Row 3 existed before the removal. Rows past the end and negative ones give a null pointer,
    // so callers can test the result.
    QVERIFY(!root.child(3));
    QVERIFY(!root.child(-1));
    // An item without a parent has no place among siblings and answers 0.
    QCOMPARE(root.row(), 0);
}

// Goes through what a value cell gives for each role. Which roles are valid depends on the type,
// and a delegate relies on the others being invalid.
void TestParamsModel::data_valueColumnRoles()
{
    SimWorld sim(deviceWorld(mappingMember(QString::fromUtf8(oneOfEach)), QString::fromUtf8(oneOfEachSettings)));
    ParamsModel *model = openModel(sim);
    readAllValues(model);
    const QModelIndex section = model->index(0, 0);
    auto cell = [&](int row) { return model->index(row, 1, section); };

    QCOMPARE(cell(0).data(), QVariant(5));
    QCOMPARE(cell(0).data(Qt::EditRole), QVariant(5));
    QVERIFY(!cell(0).data(Qt::CheckStateRole).isValid());
    QVERIFY(!cell(0).data(ColorValueRole).isValid());
    // The model does not pass the stored value on under this role; it is reached through the
    // display, edit, check or key roles. setData() refuses the role in the same way.
    QVERIFY(!cell(0).data(ValueRole).isValid());
    QCOMPARE(cell(0).data(Qt::ToolTipRole).toString(), QStringLiteral("Параметр #1 (Число)\nот -10 до 20"));
    QCOMPARE(cell(0).data(MinRole), QVariant(-10));
    QCOMPARE(cell(0).data(InitialValueRole), QVariant(5));

    // A list shows the description and keeps the key apart: 9 is read from the device, "Девять" is
    // looked up in the choices.
    QCOMPARE(cell(2).data().toString(), QStringLiteral("Девять"));
    QCOMPARE(cell(2).data(ListKeyRole).toUInt(), 9u);

    // A flag is shown by its check box alone. A valid display or edit value here would put a text
    // beside the box.
    QVERIFY(!cell(3).data().isValid());
    QVERIFY(!cell(3).data(Qt::EditRole).isValid());
    // 2 is Qt::Checked.
    QCOMPARE(cell(3).data(Qt::CheckStateRole), QVariant(2));

    QCOMPARE(cell(5).data().toString(), QStringLiteral("R:255 G:128 B:0"));
    // Red is in the highest of the three bytes: 0xFF8000 splits into FF, 80 and 00, which are 255,
    // 128 and 0.
    QCOMPARE(cell(5).data(Qt::EditRole).toUInt(), 0xFF8000u);
    const QColor color = cell(5).data(ColorValueRole).value<QColor>();
    QCOMPARE(color.red(), 255);
    QCOMPARE(color.green(), 128);
    QCOMPARE(color.blue(), 0);
    // The number has nothing above its red byte, and the colour keeps alpha 0. Painting that takes
    // alpha into account would show it fully transparent.
    QCOMPARE(color.alpha(), 0);

    QVERIFY(!model->data(QModelIndex()).isValid());
    QVERIFY(!section.siblingAtColumn(1).data().isValid());
}

// No value is read in this test, so the flags have to come from the type and the column alone.
void TestParamsModel::flags_perCell()
{
    SimWorld sim(deviceWorld(mappingMember(QString::fromUtf8(oneOfEach)), QString::fromUtf8(oneOfEachSettings)));
    ParamsModel *model = openModel(sim);
    const QModelIndex section = model->index(0, 0);
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

    // Without an index there is no cell: not even enabled or selectable.
    QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model->flags(section), plain);
    QCOMPARE(model->flags(section.siblingAtColumn(1)), plain);
    QCOMPARE(model->flags(model->index(0, 0, section)), plain);
    // Editable before the value has been read, which fits an edit that comes first and makes the
    // model read it.
    QCOMPARE(model->flags(model->index(0, 1, section)), plain | Qt::ItemIsEditable);
    // Row 3 is the flag. Being checkable is what lets a view toggle the box; the other types must
    // not have it.
    QCOMPARE(model->flags(model->index(3, 1, section)), plain | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

// The new value is compared with the one read from the device, 1, and not with the one stored
// last. So 2 asks, 3 asks again although 2 was confirmed, and going back to 1 does not ask
// although 3 is stored.
void TestParamsModel::setData_warningAsksAgainstValueRead()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 1, "name": "Опасный", "type": "int", "on_change_warning": "Точно изменить?"}]}])")),
        QStringLiteral(R"({"1": {"type": "int", "value": 1}})")));
    ParamsModel *model = openModel(sim);
    readAllValues(model);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    QCOMPARE(value.data(), QVariant(1));

    for (int next : {2, 3}) {
        ModalDriver::SeenBox seen;
        // Queued before setData(), which does not return until the box is closed; an answer queued
        // after it would never be reached.
        ModalDriver::whenModal(ModalDriver::recordAndClick(&seen, QStringLiteral("Yes")));
        QVERIFY(model->setData(value, next));
        // Shows that the box did appear, since the action was used up.
        QVERIFY(ModalDriver::allActionsRun());
        QCOMPARE(seen.title, QStringLiteral("Предупреждение"));
        QCOMPARE(seen.text, QStringLiteral("Точно изменить?"));
        QCOMPARE(seen.buttons.size(), 2);
        QCOMPARE(value.data(), QVariant(next));
    }

    // Back to the value read: nothing to confirm. A box here would take the queued answer.
    ModalDriver::SeenBox seen;
    ModalDriver::whenModal(ModalDriver::recordAndClick(&seen, QStringLiteral("No")), 300);
    QVERIFY(model->setData(value, 1));
    // The answer is still waiting, so no box came. It has to be cleared next, or cleanup() would
    // fail the test for it.
    QVERIFY(!ModalDriver::allActionsRun());
    ModalDriver::clearActions();
    QVERIFY(seen.title.isEmpty());
    QCOMPARE(value.data(), QVariant(1));
    // changed() stays true although the value equals the initial one again: it tells that a value
    // was stored, not that it differs.
    QVERIFY(model->itemFor(value)->changed());
}

void TestParamsModel::setData_warningAnswers_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("button");
    // Whether the value is taken. The same flag sets the result of setData(), the text shown,
    // changed() and the number of signals.
    QTest::addColumn<bool>("stored");
    QTest::newRow("yes stores") << false << QStringLiteral("Yes") << true;
    QTest::newRow("no refuses") << false << QStringLiteral("No") << false;
    // No button is named, as this row closes the box with the key.
    QTest::newRow("escape refuses") << true << QString() << false;
}

void TestParamsModel::setData_warningAnswers()
{
    QFETCH(bool, escape);
    QFETCH(QString, button);
    QFETCH(bool, stored);
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 1, "name": "Опасный", "type": "string", "on_change_warning": "Уверены?"}]}])")),
        QStringLiteral(R"({"1": {"type": "string", "value": "было"}})")));
    ParamsModel *model = openModel(sim);
    readAllValues(model);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    QCOMPARE(value.data().toString(), QStringLiteral("было"));
    // Created after the values are read, so that it counts the signals of setData() alone.
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    ModalDriver::whenModal(escape ? ModalDriver::pressEscape() : ModalDriver::clickButtonText(button));
    QCOMPARE(model->setData(value, QStringLiteral("стало")), stored);
    QVERIFY(ModalDriver::allActionsRun());
    QCOMPARE(value.data().toString(), stored ? QStringLiteral("стало") : QStringLiteral("было"));
    QCOMPARE(model->itemFor(value)->changed(), stored);
    // A refused edit must stay silent: a signal would tell the view that something changed.
    QCOMPARE(changes.size(), stored ? 1 : 0);
}

void TestParamsModel::setData_noWarningWithoutText()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 1, "name": "Обычный", "type": "int"}]}])")),
        QStringLiteral(R"({"1": {"type": "int", "value": 1}})")));
    ParamsModel *model = openModel(sim);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    value.data();
    ModalDriver::SeenBox seen;
    // The answer is "No" on purpose. Had a box appeared, it would have refused the edit, and
    // setData() just below would have failed too.
    ModalDriver::whenModal(ModalDriver::recordAndClick(&seen, QStringLiteral("No")), 300);
    QVERIFY(model->setData(value, 2));
    QVERIFY(!ModalDriver::allActionsRun());
    ModalDriver::clearActions();
    QVERIFY(seen.title.isEmpty());
    QCOMPARE(value.data(), QVariant(2));
}

// A value is taken under the edit role, which is setData()'s default, and under the check role for
// a flag. Other roles are refused before the warning is asked.
void TestParamsModel::setData_onlyValueRoles()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 1, "name": "Опасный", "type": "int", "on_change_warning": "Уверены?"},
        {"number": 2, "name": "Флаг", "type": "bool"}]}])")),
        QStringLiteral(R"({"1": {"type": "int", "value": 1}, "2": {"type": "bool", "value": false}})")));
    ParamsModel *model = openModel(sim);
    readAllValues(model);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    value.data();

    // Neither asks (a box would hang this test) nor stores.
    QVERIFY(!model->setData(value, 5, Qt::ToolTipRole));
    QVERIFY(!model->setData(value, 5, ValueRole));
    QVERIFY(!model->setData(QModelIndex(), QStringLiteral("Другое")));
    QCOMPARE(value.data(), QVariant(1));
    // An invalid index belongs to no cell, and the text sent with it must not end up in the
    // header.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Значение"));
    QVERIFY(!model->itemFor(value)->changed());

    const QModelIndex flag = model->index(1, 1, model->index(0, 0));
    QCOMPARE(flag.data(Qt::CheckStateRole), QVariant(0));
    // A click on the box comes in under this role and not under the edit role. Parameter 2 has no
    // warning, so nothing asks here.
    QVERIFY(model->setData(flag, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(flag.data(Qt::CheckStateRole), QVariant(2));
    QVERIFY(model->itemFor(flag)->changed());
}

// One signal that covers exactly the edited cell: both corners are the same index.
void TestParamsModel::setData_emitsDataChangedForTheCell()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 1, "name": "Число", "type": "int"}]}])")),
        QStringLiteral(R"({"1": {"type": "int", "value": 1}})")));
    ParamsModel *model = openModel(sim);
    readAllValues(model);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    value.data();
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QVERIFY(model->setData(value, 9));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex(), value);
    QCOMPARE(changes.at(0).at(1).toModelIndex(), value);
    // In Qt an empty list of roles means that any role may have changed. That fits here, as the
    // shown text, the edit value, the key and the colour all come from one stored value.
    QVERIFY(changes.at(0).at(2).value<QVector<int>>().isEmpty());
}

// A combo box gives back a description, and descriptions may repeat, so a fixed rule has to pick
// the key.
void TestParamsModel::setData_listDescriptionMapsToSmallestKey()
{
    SimWorld sim(deviceWorld(mappingMember(QStringLiteral(R"([{"section": "Р", "parameters": [
        {"number": 1, "name": "Список", "type": "list", "values": [
            {"key": 5, "description": "Одно"}, {"key": 2, "description": "Одно"}, {"key": 7, "description": "Другое"}]}]}])")),
        QStringLiteral(R"({"1": {"type": "int", "value": 7}})")));
    ParamsModel *model = openModel(sim);
    readAllValues(model);
    const QModelIndex value = model->index(0, 1, model->index(0, 0));
    QCOMPARE(value.data().toString(), QStringLiteral("Другое"));
    ParamsModelItem *item = model->itemFor(value);

    // "Одно" stands for keys 5 and 2. The result is 2, the smallest, although 5 comes first in the
    // mapping.
    QVERIFY(model->setData(value, QStringLiteral("Одно")));
    QCOMPARE(item->data(ListKeyRole).toInt(), 2);
    QVERIFY(item->changed());

    // Sets the key on the item directly, without the model, to see that the shown text is worked
    // out from the key at each request.
    item->setData(ListKeyRole, 7);
    QCOMPARE(value.data().toString(), QStringLiteral("Другое"));
    // No choice has the key 3, so there is no description and the text is empty.
    item->setData(ListKeyRole, 3);
    QCOMPARE(value.data().toString(), QString());
    // An unknown description is taken as well: setData() answers true and the key becomes 0.
    QVERIFY(model->setData(value, QStringLiteral("нет такого")));
    QCOMPARE(item->data(ListKeyRole).toInt(), 0);
}

// Makes a main() with an application object, which the widgets and message boxes need. The include
// after it is required because a class with Q_OBJECT is declared in a .cpp file, so its generated
// code has to be compiled here.
QTEST_MAIN(TestParamsModel)
#include "tst_params_model.moc"
