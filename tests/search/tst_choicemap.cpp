// The search's choice maps from the driver core's list texts: whatever the text, a map comes back.
#include "search/ChoiceMap.h"

#include <QtTest>

using ChoiceMapping = QMap<QString, QString>;

// Data-driven: Qt Test runs parse() once per row of parse_data(), so a new case needs a new row
// there and nothing else. Each row pairs a list text with the map expected from it.
class TestChoiceMap : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestChoiceMap::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ChoiceMapping>("map");

    QTest::newRow("list") << R"([{"key":"4800","description":"4800 бод"},{"key":"115200","description":"115200 бод"}])"
                          << ChoiceMapping{{"4800", "4800 бод"}, {"115200", "115200 бод"}};
    QTest::newRow("a key that comes again replaces the description")
        << R"([{"key":"1","description":"a"},{"key":"1","description":"b"}])" << ChoiceMapping{{"1", "b"}};
    // The second element has a description but no key, so "x" lands under the empty key instead of
    // being dropped.
    QTest::newRow("missing members read as empty text") << R"([{"key":"1"},{"description":"x"}])"
                                                        << ChoiceMapping{{"1", ""}, {"", "x"}};
    QTest::newRow("elements that are no objects are skipped") << R"([1,"a",null,[],{"key":"2","description":"b"}])"
                                                              << ChoiceMapping{{"2", "b"}};
    QTest::newRow("not a list") << R"({"key":"1","description":"a"})" << ChoiceMapping();
    QTest::newRow("not JSON") << "Список недоступен" << ChoiceMapping();
    QTest::newRow("empty") << "" << ChoiceMapping();
    // Deeper than the JSON parser's own limit: a text that does not parse, not a crash.
    QTest::newRow("nested 5000 levels") << QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'))
                                        << ChoiceMapping();
    // The text around the member is well formed, yet the depth inside it makes the whole text
    // unparsable, so not even key "1" comes back.
    QTest::newRow("nested inside a member")
        << QStringLiteral(R"([{"key":"1","description":%1%2}])").arg(QString(5000, QLatin1Char('[')), QString(5000, QLatin1Char(']')))
        << ChoiceMapping();
}

void TestChoiceMap::parse()
{
    QFETCH(QString, text);
    QTEST(parseChoiceMap(text), "map");
}

// The guiless main creates no QApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestChoiceMap)
#include "tst_choicemap.moc"
