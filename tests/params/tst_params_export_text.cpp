// The export texts of a large tree, through the dialog and the simulated device, to the byte
// what the plain way writes from the same values: jsoncpp's styled writer for JSON, every field
// converted to UTF-8 and quoted for CSV. And the writers' UTF-16 input, which must give the
// bytes of the UTF-8 conversion whatever the text holds.
#include "params/CsvWriter.h"
#include "params/ParamsFiles.h"
#include "params/StyledJsonWriter.h"

#include "ParamsDialogTest.h"
#include "ParamsFilesTest.h"

#include <json/value.h>
#include <json/writer.h>

#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

using filetest::contents;

constexpr int ExportJson = 0; // entries of the Export menu
constexpr int ExportCsv = 1;
// Parameters per section of the generated tree; the 12000 of the test make twelve sections.
constexpr int kSectionSize = 1000;

// One value as the device holds it: its type in the mapping and in the settings, and the value.
struct Sample {
    QString type; // "int", "string", "list", "bool", "color", "cliche"
    QJsonValue value;
    // The device refuses to read this one. The JSON export then leaves the parameter out, while
    // the CSV keeps its row with an empty value.
    bool refused = false;
};

Sample text(const QString &value) { return {QStringLiteral("string"), value}; }
Sample cliche(const QString &value) { return {QStringLiteral("cliche"), value}; }
Sample number(const QString &type, qint64 value) { return {type, QJsonValue(value)}; }
Sample flag(bool value) { return {QStringLiteral("bool"), value}; }
// The 0 is never expected in a file: whatever the type, the read is refused before the value
// matters.
Sample refused(const QString &type) { return {type, QJsonValue(0), true}; }

// The parameter in position i of the tree: numbered 1 to count, or count down to 1.
int numberAt(int i, int count, bool descending)
{
    // With a count of 12000, position 0 is parameter 1, or parameter 12000 when descending.
    return descending ? count - i : i + 1;
}

QString nameOf(int number)
{
    // Now and then a name with a quote in it, which the CSV doubles.
    return number % 97 == 0 ? QStringLiteral("Параметр \"%1\"").arg(number) : QStringLiteral("Параметр %1").arg(number);
}

// Builds the world that both exports read. plainJson and plainCsv derive the expected files from
// the same three arguments, so a change to how numbers, names or samples are assigned must be made
// in all three.
QString worldOf(const QList<Sample> &samples, int count, bool descending)
{
    const QJsonArray choices{QJsonObject{{"key", 0}, {"description", "Ноль"}}};
    QJsonArray sections;
    QJsonArray parameters;
    QJsonObject settings;
    QJsonArray refusals;
    for (int i = 0; i < count; ++i) {
        const int n = numberAt(i, count, descending);
        // Chosen by position in the tree and not by number, so a descending tree gives the same
        // values to other numbers. The samples repeat: with five of them, position 7 takes the
        // third.
        const Sample &sample = samples.at(i % samples.size());
        const bool isCliche = sample.type == QStringLiteral("cliche");
        // A cliche has no type of its own in the mapping: it is a string with the is_cliche flag,
        // and its setting is a plain string.
        QJsonObject parameter{{"number", n}, {"name", nameOf(n)}, {"type", isCliche ? QStringLiteral("string") : sample.type}};
        if (isCliche)
            parameter.insert(QStringLiteral("is_cliche"), true);
        if (sample.type == QStringLiteral("list"))
            parameter.insert(QStringLiteral("values"), choices);
        parameters.append(parameter);
        // The device stores a list parameter as the integer key of the chosen entry.
        const QString settingType = sample.type == QStringLiteral("list") ? QStringLiteral("int")
            : isCliche                                                     ? QStringLiteral("string")
                                                                           : sample.type;
        settings.insert(QString::number(n), QJsonObject{{"type", settingType}, {"value", sample.value}});
        if (sample.refused)
            refusals.append(n);
        // A section is closed when it is full or the parameters run out. A count that divides
        // evenly meets both conditions at once, so no empty section follows.
        if (parameters.size() == kSectionSize || i + 1 == count) {
            sections.append(QJsonObject{{"section", QStringLiteral("Раздел %1").arg(sections.size() + 1)}, {"parameters", parameters}});
            parameters = QJsonArray();
        }
    }
    // The name has a space here, but the exported JSON is expected to carry it with an underscore,
    // as plainJson writes it. The serial number and the versions must match plainJson too.
    const QJsonObject device{{"model", 61}, {"name", "ЗОРВ 01"}, {"serial", "0001"}, {"version", "3.0"},
                             {"configuration", "1.2"}, {"channel", QJsonObject{{"port", 0}, {"comFile", "/dev/ttyS0"}}},
                             {"settings", settings}, {"refuseRead", refusals}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"mapping", sections}, {"devices", QJsonArray{device}}}).toJson());
}

bool isText(const Sample &sample)
{
    return sample.type == QStringLiteral("string") || sample.type == QStringLiteral("cliche");
}

// What a file holds of a value that is no text: a colour or a list key as a signed 32-bit number.
qint64 fileNumber(const Sample &sample)
{
    if (sample.type == QStringLiteral("bool"))
        return sample.value.toBool() ? 1 : 0;
    // Going through quint32 keeps the low 32 bits and reads them back as signed: -1 stays -1, and
    // the colour 0xFFFFFF stays 16777215 because its top bit is clear.
    return static_cast<qint32>(static_cast<quint32>(sample.value.toVariant().toLongLong()));
}

QByteArray plainJson(const QList<Sample> &samples, int count, bool descending)
{
    // jsoncpp keeps the members of an object sorted by key as text, so "10" comes before "2" and
    // the order of insertion does not matter. The exporter has to produce that order from the
    // tree, whichever way its numbers run.
    Json::Value root(Json::objectValue);
    Json::Value &info = root["info"];
    info["Configuration"] = "1.2";
    info["Model"] = Json::UInt(61);
    info["Name"] = "ЗОРВ_01";
    info["Serial"] = "0001";
    info["Version"] = "3.0";
    for (int i = 0; i < count; ++i) {
        const Sample &sample = samples.at(i % samples.size());
        if (sample.refused)
            continue;
        Json::Value &member = root["params"][std::to_string(numberAt(i, count, descending))];
        if (isText(sample))
            member = sample.value.toString().toStdString();
        else
            member = Json::Int64(fileNumber(sample));
    }
    return QByteArray::fromStdString(Json::StyledWriter().write(root));
}

QByteArray quotedField(const QString &field)
{
    // Every field is quoted, needed or not, and each quote inside is doubled: a"b becomes "a""b".
    return '"' + field.toUtf8().replace('"', "\"\"") + '"';
}

// Rows stand in tree order, not sorted as in the JSON. There is no header row, and the last row
// ends with a line break like the others.
QByteArray plainCsv(const QList<Sample> &samples, int count, bool descending)
{
    QByteArray csv;
    for (int i = 0; i < count; ++i) {
        const Sample &sample = samples.at(i % samples.size());
        const int n = numberAt(i, count, descending);
        csv += quotedField(QString::number(n)) + ',' + quotedField(nameOf(n)) + ',';
        if (sample.refused)
            csv += quotedField(QString());
        else
            csv += quotedField(isText(sample) ? sample.value.toString() : QString::number(fileNumber(sample)));
        csv += '\n';
    }
    return csv;
}

// Clicks OK in the notice that ends an export, passing over the progress of the reads that may
// show before it.
ModalDriver::Action answerNotice(ModalDriver::SeenBox *seen)
{
    // A progress window uses up the queued action, so the action queues itself again until another
    // window appears. The pointer is kept between calls, so the box it points to must outlive the
    // queued action.
    return [seen](QWidget *modal) {
        if (qobject_cast<QProgressDialog *>(modal))
            ModalDriver::whenModal(answerNotice(seen));
        else
            ModalDriver::recordAndClick(seen, QStringLiteral("OK"))(modal);
    };
}

} // namespace

// Lets a list of samples be a column of the test table, which stores its cells as Qt meta types.
Q_DECLARE_METATYPE(QList<Sample>)

class TestParamsExportText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void largeTreeIsWrittenAsThePlainWayWrites_data();
    void largeTreeIsWrittenAsThePlainWayWrites();
    void utf16IsWrittenAsItsUtf8Conversion_data();
    void utf16IsWrittenAsItsUtf8Conversion();
};

void TestParamsExportText::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestParamsExportText::cleanup()
{
    // An action left over from a failed test would otherwise act on the windows of the next one.
    ModalDriver::clearActions();
    // The layout is remembered beyond the life of a dialog, so each test has to start without the
    // one before it.
    ZorvParamsDialog::forgetRememberedLayout();
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestParamsExportText::largeTreeIsWrittenAsThePlainWayWrites_data()
{
    QTest::addColumn<QList<Sample>>("samples"); // the values, over and over down the tree
    QTest::addColumn<bool>("descending");

    QTest::newRow("texts: Cyrillic, quotes, backslashes, empty")
        << QList<Sample>{text(QStringLiteral("Кассир №1 «Главная»")), text(QStringLiteral("Say \"hi\", C:\\path\\")),
                         text(QString()), cliche(QStringLiteral("  ИНН 7700000000 ")), text(QStringLiteral("plain ascii / ~"))}
        << false;
    QTest::newRow("texts: control characters and beyond the basic plane")
        << QList<Sample>{text(QStringLiteral("a\tb\nc\rd\be\ff")), text(QStringLiteral("\u0001\u001f\u007f\u0080")),
                         text(QStringLiteral("😀 ok 𝄞")), text(QStringLiteral("\u00a0\u2028\ufeff\uffff"))}
        << false;
    // The list sample can only hold key 0, the single choice that worldOf describes.
    QTest::newRow("numbers at their edges, every kind")
        << QList<Sample>{number(QStringLiteral("int"), INT_MIN), number(QStringLiteral("int"), INT_MAX),
                         number(QStringLiteral("int"), 0), number(QStringLiteral("int"), -1),
                         number(QStringLiteral("color"), 0xFFFFFF), number(QStringLiteral("color"), 0),
                         number(QStringLiteral("list"), 0), flag(true), flag(false)}
        << false;
    // Every second value is refused, so half of the tree is missing from the JSON, and the rest
    // must still be sorted by key although the tree counts down.
    QTest::newRow("refused reads among the rest, numbers counting down")
        << QList<Sample>{text(QStringLiteral("Значение")), refused(QStringLiteral("string")), number(QStringLiteral("int"), 42),
                         refused(QStringLiteral("int")), flag(true), refused(QStringLiteral("bool"))}
        << true;
}

// Large enough that the member order ranges over numbers of one to five digits, small enough to
// be read quickly from the simulated device.
void TestParamsExportText::largeTreeIsWrittenAsThePlainWayWrites()
{
    QFETCH(QList<Sample>, samples);
    QFETCH(bool, descending);
    constexpr int kCount = 12000;

    ConnectedDevice device(worldOf(samples, kCount, descending));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const int entry : {ExportJson, ExportCsv}) {
        // A new dialog for each format, so that each export starts from an unread tree and has to
        // fetch the values itself.
        ZorvParamsDialog dialog(device.executor());
        dialog.show();
        QVERIFY(mappingArrived(&dialog));
        const QString file = dir.filePath(entry == ExportJson ? QStringLiteral("a.json") : QStringLiteral("a.csv"));
        ModalDriver::SeenBox notice;
        // Queued in the order the windows appear: first the file dialog, then the notice at the
        // end. They must be in place before the menu entry is triggered.
        ModalDriver::whenModal({ModalDriver::answerFileDialog(file), answerNotice(&notice)});
        button(&dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(entry)->trigger();
        // The notice is local to this pass of the loop, so no action that still points to it may
        // be left waiting.
        ModalDriver::clearActions();
        // The refused reads are told, and only they.
        QCOMPARE(notice.text.contains(QStringLiteral("не удалось прочитать")), std::any_of(samples.cbegin(), samples.cend(), [](const Sample &s) {
                     return s.refused;
                 }));
        const QByteArray expected =
            entry == ExportJson ? plainJson(samples, kCount, descending) : plainCsv(samples, kCount, descending);
        const QByteArray written = contents(file);
        // Sizes first, then a plain comparison: a failure reports two numbers or the name of the
        // format, not the contents of a very large file.
        QCOMPARE(written.size(), expected.size());
        QVERIFY2(written == expected, entry == ExportJson ? "JSON" : "CSV");
        dialog.reject();
    }
}

void TestParamsExportText::utf16IsWrittenAsItsUtf8Conversion_data()
{
    QTest::addColumn<QString>("text");

    // Builds the string from raw UTF-16 units, as lone surrogates cannot be written in a literal.
    // The length is passed along, so a unit of 0 does not end the text.
    const auto units = [](std::initializer_list<char16_t> list) {
        return QString(reinterpret_cast<const QChar *>(list.begin()), static_cast<int>(list.size()));
    };
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII with quotes and separators") << QStringLiteral("a\"b,c;d'e\\f");
    QTest::newRow("every control character") << units({0, 1, 8, 9, 10, 12, 13, 27, 31, 127});
    // Characters at the edges of the encoding: U+07FF is the last with two bytes, U+0800 the first
    // with three, and U+D7FF and U+E000 enclose the surrogates.
    QTest::newRow("two and three bytes") << QStringLiteral("ё\u07ff\u0800\ud7ff\ue000\ufffd\uffff");
    QTest::newRow("a pair") << units({u'x', 0xD83D, 0xDE00, u'y'});
    // Half a pair has no valid UTF-8 form. The expected bytes are whatever QString::toUtf8 puts in
    // its place, and the writers must do the same without losing the character next to it.
    QTest::newRow("a lone high surrogate") << units({u'a', 0xD800, u'b'});
    QTest::newRow("a lone low surrogate, a quote after it") << units({0xDC00, u'"'});
    QTest::newRow("a high surrogate at the end") << units({u'Я', 0xDBFF});
    QTest::newRow("pairs reversed") << units({0xDE00, 0xD83D});
}

// The UTF-8 way is the one the small tree's export took: its bytes are the reference.
void TestParamsExportText::utf16IsWrittenAsItsUtf8Conversion()
{
    QFETCH(QString, text);
    const QByteArray utf8 = text.toUtf8();
    // A view into the string, not a copy: it stays valid only while text is alive and unchanged.
    const std::u16string_view units(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size()));

    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    StyledJsonWriter fromUtf16;
    StyledJsonWriter fromUtf8;
    fromUtf16.beginObject();
    fromUtf16.name("1");
    fromUtf16.value(units);
    // plainMember must give the same bytes as name followed by value, which is how the other
    // writer produces members 2 and 3.
    fromUtf16.plainMember("2", units);
    fromUtf16.plainMember("3", 1);
    fromUtf16.endObject();
    fromUtf8.beginObject();
    fromUtf8.name("1");
    fromUtf8.value(bytes);
    fromUtf8.name("2");
    fromUtf8.value(bytes);
    fromUtf8.name("3");
    fromUtf8.value(1);
    fromUtf8.endObject();
    QCOMPARE(fromUtf16.takeBytes(), fromUtf8.takeBytes());

    CsvText csv;
    csv.addField(qint64(7));
    // The same text goes in once as a view and once as a QString; both ways have to give the same
    // field.
    csv.addField(units);
    csv.addField(text);
    csv.endRow();
    // Replaces in a copy, because QByteArray::replace changes the array it is called on.
    const QByteArray field = '"' + QByteArray(utf8).replace('"', "\"\"") + '"';
    QCOMPARE(csv.bytes(), "\"7\"," + field + ',' + field + '\n');
}

QTEST_MAIN(TestParamsExportText)
#include "tst_params_export_text.moc"
