// A list parameter's choices as the tree takes them from the mapping's "values": which entries
// count, what an entry without a member reads as, and the text shown for the key the device gave.
#include "driver/JsonText.h"
#include "params/MappingReader.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"

#include <json/json.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>

namespace {

// Wraps the text in the smallest mapping that holds a list: one section with one parameter, number
// 7. The values are spliced in as they are, so they must be valid JSON or the whole mapping fails
// to parse.
std::string mappingWith(const QByteArray &values)
{
    return (QByteArrayLiteral("[{\"section\": \"Раздел\", \"parameters\": [{\"number\": 7, \"name\": \"Список\", "
                              "\"type\": \"list\", \"values\": ")
            + values + QByteArrayLiteral("}]}]"))
        .toStdString();
}

// The tree is root, section, parameter. The pointer returned belongs to the tree and is valid only
// as long as the root lives; a missing level gives null.
ParamsModelItem *onlyParameter(ParamsModelItem *root)
{
    ParamsModelItem *section = root ? root->child(0) : nullptr;
    return section ? section->child(0) : nullptr;
}

DeviceRead readOfKey(int key)
{
    DeviceRead read;
    read.value = key;
    return read;
}

} // namespace

// Each row goes three ways that must agree: listChoices() on the parsed array, an item built from
// a whole mapping, and an item given the choices as text.
class TestParamsListChoices : public QObject
{
    Q_OBJECT

private slots:
    void choices_data();
    void choices();
};

void TestParamsListChoices::choices_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<int>("key");        // what the device reads
    QTest::addColumn<QString>("shown");  // ValueRole after the read
    // An empty string means no choice at all, while "3=;" is one choice whose text is empty.
    QTest::addColumn<QString>("choices"); // listChoices, as "key=text;" each

    QTest::newRow("plain") << QByteArray(R"([{"key": 1, "description": "Один"}, {"key": 2, "description": "Два"}])")
                           << 2 << QStringLiteral("Два") << QStringLiteral("1=Один;2=Два;");
    QTest::newRow("no key reads as key 0") << QByteArray(R"([{"description": "Ноль"}, {"key": 1, "description": "Один"}])")
                                           << 0 << QStringLiteral("Ноль") << QStringLiteral("0=Ноль;1=Один;");
    QTest::newRow("no description reads as empty")
        << QByteArray(R"([{"key": 3}])") << 3 << QString() << QStringLiteral("3=;");
    // "один" is a string and 1e12 lies beyond the 2147483647 of a 32-bit int, so just key 4
    // remains.
    QTest::newRow("a key that is no integer is left out")
        << QByteArray(R"([{"key": "один", "description": "Текст"}, {"key": 1e12, "description": "Большой"}, {"key": 4, "description": "Четыре"}])")
        << 4 << QStringLiteral("Четыре") << QStringLiteral("4=Четыре;");
    QTest::newRow("a fractional key counts as its whole part")
        << QByteArray(R"([{"key": 1.5, "description": "Дробь"}])") << 1 << QStringLiteral("Дробь") << QStringLiteral("1=Дробь;");
    // An array or an object has no text form, so the entry is dropped whole. This differs from a
    // missing description, which keeps the entry with an empty text.
    QTest::newRow("a description that is no text is left out")
        << QByteArray(R"([{"key": 1, "description": [1]}, {"key": 1, "description": {"a": 1}}])") << 1 << QString()
        << QString();
    QTest::newRow("a number as description is its text")
        << QByteArray(R"([{"key": 5, "description": 12}])") << 5 << QStringLiteral("12") << QStringLiteral("5=12;");
    QTest::newRow("entries that are no objects are left out")
        << QByteArray(R"([1, "два", null, [3], {"key": 6, "description": "Шесть"}])") << 6 << QStringLiteral("Шесть")
        << QStringLiteral("6=Шесть;");
    // Both entries stay in the list in their order; the lookup by key 1 yields the last of them.
    QTest::newRow("the later of one key is shown")
        << QByteArray(R"([{"key": 1, "description": "Первый"}, {"key": 1, "description": "Второй"}])") << 1
        << QStringLiteral("Второй") << QStringLiteral("1=Первый;1=Второй;");
    // The read still succeeds: the item counts as loaded and keeps key 9, and just its text is
    // empty.
    QTest::newRow("a key not offered shows nothing")
        << QByteArray(R"([{"key": 1, "description": "Один"}])") << 9 << QString() << QStringLiteral("1=Один;");
    // The object looks like a valid entry, but without an array around it it is not taken as one.
    QTest::newRow("values that are no array offer nothing")
        << QByteArray(R"({"key": 1, "description": "Один"})") << 1 << QString() << QString();
}

void TestParamsListChoices::choices()
{
    QFETCH(QByteArray, values);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(QString, choices);

    Json::Value parsed;
    QVERIFY(parseJsonText(QString::fromUtf8(values), parsed));
    QString listed;
    for (const auto &choice : listChoices(parsed))
        listed += QStringLiteral("%1=%2;").arg(choice.first).arg(choice.second);
    QCOMPARE(listed, choices);

    // The one-pass reader hands the item the parsed array; the same choices as text must read alike.
    MappingStop stop;
    const std::unique_ptr<ParamsModelItem> root = ParamsModel::buildTree(mappingWith(values), &stop);
    // Bad entries, and even values that are no array, are no fault of the mapping: the rows all
    // expect the tree to be built.
    QCOMPARE(int(stop.fault), int(MappingFault::None));
    ParamsModelItem *item = onlyParameter(root.get());
    QVERIFY(item);
    QCOMPARE(item->type(), int(ParamType::List));
    const QString asText = item->data(ListValuesRole).toString();

    item->applyRead(readOfKey(key));
    QVERIFY(item->loaded());
    QCOMPARE(item->data(ValueRole).toString(), shown);
    QCOMPARE(item->data(ListKeyRole).toInt(), key);
    // The key just read is the item's initial value, also when the list does not offer it.
    QVERIFY(item->isInitialValue(key, ListKeyRole));

    // Built by hand with the number, name and type of the mapping's parameter, so the two items
    // differ in how they got their choices: here from the text taken above.
    ParamsModelItem fromText(7, QStringLiteral("Список"), true, nullptr);
    fromText.setData(TypeRole, int(ParamType::List));
    fromText.setData(ListValuesRole, asText);
    fromText.applyRead(readOfKey(key));
    QCOMPARE(fromText.data(ValueRole).toString(), shown);
    // Compares the parsed lists themselves, as equal shown texts would miss a difference in
    // entries other than the one read.
    QCOMPARE(fromText.listValues(), item->listValues());
}

// The items are used without a window, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestParamsListChoices)
#include "tst_params_list_choices.moc"
