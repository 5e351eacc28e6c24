// Driver call helpers: texts read out of the driver core, exceptions built from its failures.
#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "support/SimWorld.h"

#include <QtTest>
#include <algorithm>
#include <limits>
#include <string>

// Lets a std::wstring travel in a QVariant, which addColumn and QFETCH need for the "wide" column
// of utf8ReadingConvertsEveryCharacter.
Q_DECLARE_METATYPE(std::wstring)

class TestDriverCalls : public QObject
{
    Q_OBJECT

private slots:
    void readsTextsOfEveryLength_data();
    void readsTextsOfEveryLength();
    void neverReadsPastTheBuffer();
    void negativeLengthReadsEmpty();
    void lengthAboveTheLimitIsAFailure_data();
    void lengthAboveTheLimitIsAFailure();
    void exceptionText_data();
    void exceptionText();
    void onlyNegativeResultsThrow_data();
    void onlyNegativeResultsThrow();
    void mappingNamesTheList();
    void utf8ReadingConvertsEveryCharacter_data();
    void utf8ReadingConvertsEveryCharacter();
    void textPastSixteenMebicharactersComesWhole();
};

void TestDriverCalls::readsTextsOfEveryLength_data()
{
    // needed is the length with its terminating zero, and buffers lists the buffer size of each
    // expected call. Reading starts with 128: a need of 128 is met at once, while 129 takes a
    // second call with exactly 129.
    QTest::addColumn<int>("needed");
    QTest::addColumn<QList<int>>("buffers");
    QTest::newRow("127 fits") << 127 << QList<int>{128};
    QTest::newRow("128 fits exactly") << 128 << QList<int>{128};
    QTest::newRow("129 grows once") << 129 << QList<int>{128, 129};
    QTest::newRow("200 grows to exactly 200") << 200 << QList<int>{128, 200};
}

void TestDriverCalls::readsTextsOfEveryLength()
{
    QFETCH(int, needed);
    QFETCH(QList<int>, buffers);
    SimWorld world;
    // The needed size counts the terminating zero.
    QString description;
    // Cycles through 32 neighbouring Cyrillic letters, so a character lost or repeated where the
    // buffer grows changes the text. The loop makes needed - 1 letters, 127 of them for a need of
    // 128.
    for (int i = 0; i < needed - 1; ++i)
        description += QChar(u'а' + i % 32);
    zorvsim_fail("libzorv_open", 5, description.toUtf8().constData(), 1, 1);

    try {
        callChecked(world.handle(), libzorv_open);
        QFAIL("a failed call must throw");
    } catch (const DriverException &e) {
        QCOMPARE(e.description(), description);
        QCOMPARE(e.code(), 5);
    }
    const QStringList calls = world.calls(QStringLiteral("libzorv_error_description"));
    // Compared before the loop, since a mismatch ends the test here and keeps calls[i] within its
    // bounds.
    QCOMPARE(calls.size(), buffers.size());
    for (int i = 0; i < buffers.size(); ++i)
        QVERIFY2(calls[i].contains(QStringLiteral("(%1)").arg(buffers[i])), qPrintable(calls[i]));
}

void TestDriverCalls::neverReadsPastTheBuffer()
{
    SimWorld world;
    const QString description = QString(300, QLatin1Char('x'));
    zorvsim_fail("libzorv_open", 7, description.toUtf8().constData(), 1, 1);
    zorvsim_set_text_quirk("libzorv_error_description", ZORVSIM_TEXT_UNTERMINATED, 0);
    // The result is ignored on purpose. The call is made so that the handle has a failure whose
    // description can be read.
    libzorv_open(world.handle());

    const QString text = readErrorDescription(world.handle());
    // 300 characters and the zero make 301 places. Without the zero the last place may be read as
    // one more character, but nothing beyond it.
    QVERIFY(text.size() <= 301);
    QVERIFY(text.startsWith(description));
}

// A negative length while reading a description gives an empty text and no exception, so the
// failure being described is not replaced by another one.
void TestDriverCalls::negativeLengthReadsEmpty()
{
    SimWorld world;
    zorvsim_fail("libzorv_open", 7, "описание", 1, 1);
    zorvsim_set_text_quirk("libzorv_error_description", ZORVSIM_TEXT_NEGATIVE, 0);
    libzorv_open(world.handle());

    QCOMPARE(readErrorDescription(world.handle()), QString());
}

void TestDriverCalls::lengthAboveTheLimitIsAFailure_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<bool>("fails");
    // The limit itself is still accepted; the first refused length is one more.
    QTest::newRow("at the limit") << kMaxDriverTextLength << false;
    QTest::newRow("past 16 Mi, a mapping of 200,000 parameters") << 16 * 1024 * 1024 + 1 << false;
    QTest::newRow("one above") << kMaxDriverTextLength + 1 << true;
    // The largest int also covers size arithmetic: adding one to it would overflow.
    QTest::newRow("2^31-1") << std::numeric_limits<int>::max() << true;
}

void TestDriverCalls::lengthAboveTheLimitIsAFailure()
{
    QFETCH(int, reported);
    QFETCH(bool, fails);
    SimWorld world;
    // The driver only claims this length; the text it really holds is short. So the limit is
    // tested on the reported number, without a text of that size.
    zorvsim_set_text_quirk("libzorv_get_param_str", ZORVSIM_TEXT_REPORT, reported);
    try {
        const QString text = readParamString(world.handle(), Param::MappingJson);
        // Reaching this line means nothing was thrown, which is wrong for the rows that must fail;
        // the handler makes the opposite check.
        QVERIFY(!fails);
        // An accepted but overstated length must not pad the result: the text ends where its
        // terminating zero stands.
        QVERIFY(text.size() < 128);
    } catch (const DriverException &e) {
        QVERIFY(fails);
        QCOMPARE(e.code(), kLibraryErrorCode);
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("[-1] ")), e.what());
        QVERIFY(e.description().contains(QString::number(reported)));
        // The user learns the bound too, not only that a length was wrong.
        QVERIFY2(e.description().contains(QStringLiteral("допустимо не более %1 символов").arg(kMaxDriverTextLength)),
                 e.what());
    }
    // A refused length is never asked for again with a buffer of that size.
    QCOMPARE(world.calls(QStringLiteral("libzorv_get_param_str")).size(), fails ? 1 : 2);

    // The same limit holds for a failure's own description: the failure is still reported.
    zorvsim_set_text_quirk("libzorv_get_param_str", ZORVSIM_TEXT_NORMAL, 0);
    zorvsim_fail("libzorv_open", 5, "нет связи", 1, 1);
    zorvsim_set_text_quirk("libzorv_error_description", ZORVSIM_TEXT_REPORT, reported);
    QVERIFY_EXCEPTION_THROWN(callChecked(world.handle(), libzorv_open), DriverException);
}

void TestDriverCalls::exceptionText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    QTest::newRow("single digit") << 5 << QStringLiteral("Нет связи") << QStringLiteral("[5] Нет связи");
    QTest::newRow("several digits") << 120 << QStringLiteral("x") << QStringLiteral("[120] x");
    QTest::newRow("negative code") << -3 << QStringLiteral("y") << QStringLiteral("[-3] y");
    // The space after the bracket stays even when there is no description.
    QTest::newRow("empty description") << 2 << QString() << QStringLiteral("[2] ");
}

void TestDriverCalls::exceptionText()
{
    QFETCH(int, code);
    QFETCH(QString, description);
    QFETCH(QString, text);
    const DriverException e(code, description);
    QCOMPARE(QString::fromUtf8(e.what()), text);
    // Exceptions are copied when they are caught by value or stored, so a copy must give the same
    // text from what().
    const DriverException copy = e;
    QCOMPARE(QString::fromUtf8(copy.what()), text);
    QCOMPARE(QString::fromUtf8(UnknownException().what()), QStringLiteral("Неизвестное исключение"));
}

void TestDriverCalls::onlyNegativeResultsThrow_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("zero") << 0;
    QTest::newRow("positive") << 17;
    QTest::newRow("negative") << -1;
}

// No failure is set up in the simulated driver, so whether it throws depends on the sign of the
// result alone. A positive result such as 17 is an ordinary return value and must pass.
void TestDriverCalls::onlyNegativeResultsThrow()
{
    QFETCH(int, result);
    SimWorld world;
    bool thrown = false;
    try {
        throwIfFailed(world.handle(), result);
    } catch (const DriverException &) {
        thrown = true;
    }
    QCOMPARE(thrown, result < 0);
}

void TestDriverCalls::mappingNamesTheList()
{
    SimWorld world(QStringLiteral(R"({"lists": {"BaudRate": [{"key": "9600", "description": "9600"}]}})"));
    const QString text = readMapping(world.handle(), QStringLiteral("BaudRate"));
    QVERIFY2(text.contains(QStringLiteral("\"9600\"")), qPrintable(text));
    // Checked first because first() on the next line must not be called on an empty list.
    QVERIFY(!world.calls(QStringLiteral("libzorv_set_param_str")).isEmpty());
    // The list's name reaches the driver as a string parameter, and this must be the first such
    // call that readMapping makes.
    QVERIFY(world.calls(QStringLiteral("libzorv_set_param_str")).first().contains(QStringLiteral("65652, \"BaudRate\"")));

    // The name can still be set here but the mapping call itself fails, so this shows that its
    // result is checked too.
    zorvsim_fail("libzorv_util_mapping", 9, "нет списка", 1, 1);
    QVERIFY_EXCEPTION_THROWN(readMapping(world.handle(), QStringLiteral("BaudRate")), DriverException);
}

namespace {

// A driver core's text reader over a fixed wide text: it copies as much as the buffer takes
// and reports the length the text needs, its terminating zero counted.
TextReader readerOf(const std::wstring &text)
{
    // The text is captured by value, so the reader stays usable after the argument is gone.
    return [text](wchar_t *buffer, int size) {
        const int needed = static_cast<int>(text.size()) + 1;
        // Without a buffer nothing is written and just the needed length comes back. With 128
        // places and 300 characters, 127 are copied, a zero follows and 301 is returned, which
        // tells the caller to ask again.
        if (buffer && size > 0) {
            const int copied = std::min(size - 1, static_cast<int>(text.size()));
            std::copy(text.begin(), text.begin() + copied, buffer);
            buffer[copied] = L'\0';
        }
        return needed;
    };
}

} // namespace

void TestDriverCalls::utf8ReadingConvertsEveryCharacter_data()
{
    QTest::addColumn<std::wstring>("wide");
    QTest::addColumn<QByteArray>("utf8");
    const QByteArray replacement("\xEF\xBF\xBD");
    QTest::newRow("ASCII") << std::wstring(L"abc {\"x\": 1}") << QByteArray("abc {\"x\": 1}");
    QTest::newRow("Cyrillic") << std::wstring(L"Модель ККТ") << QString::fromUtf8("Модель ККТ").toUtf8();
    // One wide unit holds the whole character here, so this row, like the one with 0x110000,
    // relies on a 32-bit wchar_t; in 16 bits the value would be cut.
    QTest::newRow("a character outside the basic plane")
        << std::wstring(1, static_cast<wchar_t>(0x1F600)) << QByteArray("\xF0\x9F\x98\x80");
    // The explicit length 5 is needed to build this text, because the constructor without it would
    // stop at the zero. The reader then reports 6, yet the conversion must end after "ab".
    QTest::newRow("text past a zero is not read") << std::wstring(L"ab\0cd", 5) << QByteArray("ab");
    // The bad unit becomes one replacement character and the conversion goes on: the "x" after it
    // must not be lost.
    QTest::newRow("a lone surrogate is no character")
        << std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x" << replacement + "x";
    // 0x10FFFF is the last Unicode code point, so this is the first value past the range.
    QTest::newRow("a value above the last character")
        << std::wstring(1, static_cast<wchar_t>(0x110000)) << replacement;
    QTest::newRow("a negative value") << std::wstring(1, static_cast<wchar_t>(-5)) << replacement;
    // With its zero the text needs 301 places, more than the first 128. Each letter takes two
    // bytes in UTF-8, so 300 characters must give 600 bytes and the two counts must not be mixed
    // up.
    QTest::newRow("longer than the first buffer")
        << std::wstring(300, L'ж') << QString(300, QChar(u'ж')).toUtf8();
}

// The bytes that go to the mapping's parser: what the wide text says, character by character.
void TestDriverCalls::utf8ReadingConvertsEveryCharacter()
{
    QFETCH(std::wstring, wide);
    QFETCH(QByteArray, utf8);
    const std::string read = readDriverTextUtf8(readerOf(wide));
    QCOMPARE(QByteArray::fromStdString(read), utf8);
}

// A mapping of a couple of hundred thousand parameters is longer than 16 Mi characters: it
// comes whole, every character in place.
void TestDriverCalls::textPastSixteenMebicharactersComesWhole()
{
    const std::wstring pattern = L"{\"name\": \"Параметр\"}, ";
    std::wstring text;
    // The loop stops less than one pattern short of this length. The 4096 characters on top of 16
    // Mi are far more than that, so the text is sure to be past 16 Mi.
    const std::size_t length = 16u * 1024 * 1024 + 4096;
    text.reserve(length);
    while (text.size() + pattern.size() <= length)
        text += pattern;
    text += L"]";
    const std::string utf8 = readDriverTextUtf8(readerOf(text), 1024);
    // The sizes are compared first: a truncated text then fails with two plain numbers, before the
    // contents are compared in full.
    QCOMPARE(utf8.size(), QString::fromStdWString(text).toUtf8().size());
    QCOMPARE(QByteArray::fromStdString(utf8), QString::fromStdWString(text).toUtf8());
}

// These tests need no widgets, so the guiless main with its QCoreApplication is enough and no
// display is required.
QTEST_GUILESS_MAIN(TestDriverCalls)
#include "tst_driver_calls.moc"
