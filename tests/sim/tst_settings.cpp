// A handle's connection settings: defaults, the JSON text, refusals, single settings.
#include "SimTest.h"

#include <QtTest>

using namespace simtest;

// Drives a library handle through its C entry points and checks how settings are taken in, kept
// and read back. Settings travel two ways: as one JSON text taken in a single call, or as key and
// value texts that are staged on the handle and take effect together on apply. Both are judged by
// reading the whole settings back as a JSON object, so a refusal must leave that object as it was,
// besides giving the right return and error codes. A function with a _data partner runs once per
// row, and each test makes its own handle.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init() before every test function and again before each data row, so no row
    // starts without a reset.
    void init() { zorvsim_reset(); }

    void newHandleHasDefaults_data();
    void newHandleHasDefaults();
    void textSizeCountsTheZero();
    void refusedTexts_data();
    void refusedTexts();
    void partialTextKeepsOtherKeys();
    void acceptsStyledTextWithCrLf();
    void singleSettingsTakeEffectOnApply();
    void refusedSingleSettings_data();
    void refusedSingleSettings();
    void refusedApplyDropsStagedSettings();
    void successClearsTheError();
    void serverListsDecideModel();
};

void TestSettings::newHandleHasDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // The values are QJsonValue so that a row fixes the JSON type too: false and 0 do not compare
    // equal, so UseDocumentsJournal must be a flag and SilentReboot a number.
    const QList<QPair<QString, QJsonValue>> defaults = {
        {"RemoteServerAddr", ""}, {"RemoteServerConnectionTimeout", 10000}, {"Model", 500},
        {"Port", 1}, {"ComFile", ""}, {"UsbDevicePath", ""}, {"BaudRate", 115200}, {"Bits", 8},
        {"StopBits", 0}, {"Parity", 0}, {"UserPassword", ""}, {"AccessPassword", ""},
        {"IPAddress", ""}, {"IPPort", 5555}, {"MACAddress", ""}, {"OfdChannel", 0},
        {"ScriptsPath", ""}, {"UseDocumentsJournal", false}, {"DocumentsJournalPath", ""},
        {"AutoReconnect", true}, {"InvertCashDrawerStatus", false}, {"ValidateMarksWithFnmOnly", false},
        {"AutoMeasurementUnit", false}, {"SilentReboot", 0}, {"AutoTimeSync", false},
        {"AutoTimeSyncTime", 15}, {"MergeReceiptItems", 0}, {"TimeZone", 2},
        {"UseCommodityNameForAdvance", false},
    };
    // The same count is checked on the handle's object below, so a setting added to the library
    // without a row here fails the test.
    QCOMPARE(defaults.size(), 29);
    for (const auto &d : defaults)
        QTest::addRow("%s", qPrintable(d.first)) << d.first << d.second;
}

void TestSettings::newHandleHasDefaults()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    Handle h;
    const QJsonObject s = settings(h);
    QCOMPARE(s.size(), 29);
    // A missing key reads as an undefined value, which equals none of the rows, not even the empty
    // texts.
    QCOMPARE(s.value(key), value);
}

void TestSettings::textSizeCountsTheZero()
{
    Handle h;
    // A null buffer of size 0 only asks for the size, counted in wchar_t with the closing zero.
    const int needed = libzorv_get_settings(h, nullptr, 0);
    // Four spare characters filled with '#' make a write past the given size visible.
    std::vector<wchar_t> whole(static_cast<size_t>(needed) + 4, L'#');
    QCOMPARE(libzorv_get_settings(h, whole.data(), needed), needed);
    QCOMPARE(whole[static_cast<size_t>(needed) - 1], L'\0');
    QCOMPARE(static_cast<int>(wcslen(whole.data())), needed - 1);
    QCOMPARE(whole[static_cast<size_t>(needed)], L'#'); // nothing past the size given

    std::vector<wchar_t> small(20, L'#');
    // A buffer too short gets a cut text that still ends in zero: size 10 holds 9 characters and
    // the zero at index 9. The return value stays the full size, which tells the caller that the
    // text was cut.
    QCOMPARE(libzorv_get_settings(h, small.data(), 10), needed);
    QCOMPARE(small[9], L'\0');
    QCOMPARE(small[10], L'#');
    QCOMPARE(QString::fromWCharArray(small.data()), QString::fromWCharArray(whole.data()).left(9));
}

void TestSettings::refusedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("not JSON") << "{\"Model\": ";
    QTest::addRow("an array") << "[{\"Model\": 61}]";
    QTest::addRow("a number") << "61";
    // From this row on the text is a proper JSON object and a single value is at fault: two are
    // outside the list of allowed values, two have the wrong type.
    QTest::addRow("model not in the list") << "{\"Model\": 12345}";
    QTest::addRow("port not in the list") << "{\"Port\": 7}";
    QTest::addRow("text for a number") << "{\"IPPort\": \"пять\"}";
    QTest::addRow("number for a text") << "{\"ComFile\": 5}";
}

void TestSettings::refusedTexts()
{
    QFETCH(QString, text);
    Handle h;
    // Moves a setting off its default of 5555 first, so that a refusal which reset the handle to
    // defaults would show in the last comparison.
    QCOMPARE(setSettings(h, {{"IPPort", 7000}}), 0);
    const QJsonObject before = settings(h);
    QCOMPARE(setSettingsText(h, text), -1);
    QCOMPARE(libzorv_error_code(h), 5);
    QVERIFY2(errorText(h).startsWith("Некорректные настройки"), qPrintable(errorText(h)));
    QCOMPARE(settings(h), before);
}

void TestSettings::partialTextKeepsOtherKeys()
{
    Handle h;
    QCOMPARE(setSettings(h, {{"IPPort", 7000}, {"AutoReconnect", false}}), 0);
    // An unknown key in a JSON text is passed over and the call still returns 0, while the same
    // mistake in a single setting is refused with code 1.
    QCOMPARE(setSettings(h, {{"Model", 61}, {"ComFile", "/dev/ttyS0"}, {"NotASetting", 1}}), 0);
    const QJsonObject s = settings(h);
    QCOMPARE(s.value("Model").toInt(), 61);
    QCOMPARE(s.value("ComFile").toString(), QString("/dev/ttyS0"));
    QCOMPARE(s.value("IPPort").toInt(), 7000);
    QCOMPARE(s.value("AutoReconnect").toBool(), false);
    QCOMPARE(s.value("BaudRate").toInt(), 115200);
    QVERIFY(!s.contains("NotASetting"));
}

void TestSettings::acceptsStyledTextWithCrLf()
{
    Handle h;
    // Starting from the complete object lets the last line compare all the settings, not just the
    // two changed here.
    QJsonObject all = settings(h);
    all["Model"] = 62;
    all["ScriptsPath"] = "/home/кассир/скрипты";
    QString text = QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented));
    // toJson() ends its lines with a bare "\n", so the CrLf endings have to be put in by hand.
    text.replace("\n", "\r\n");
    QCOMPARE(setSettingsText(h, text), 0);
    QCOMPARE(settings(h), all);
}

void TestSettings::singleSettingsTakeEffectOnApply()
{
    Handle h;
    QCOMPARE(libzorv_set_single_setting(h, L"Model", L"61"), 0);
    QCOMPARE(libzorv_set_single_setting(h, L"Port", L"0"), 0);
    QCOMPARE(libzorv_set_single_setting(h, L"ComFile", L"/dev/ttyS0"), 0);
    QCOMPARE(libzorv_set_single_setting(h, L"BaudRate", L"57600"), 0);
    QCOMPARE(libzorv_set_single_setting(h, L"AutoReconnect", L"false"), 0);
    QCOMPARE(settings(h).value("Model").toInt(), 500); // staged only

    QCOMPARE(libzorv_apply_single_settings(h), 0);
    const QJsonObject s = settings(h);
    QCOMPARE(s.value("Model"), QJsonValue(61)); // a number, not the text given
    QCOMPARE(s.value("Port"), QJsonValue(0));
    QCOMPARE(s.value("ComFile"), QJsonValue("/dev/ttyS0"));
    QCOMPARE(s.value("BaudRate"), QJsonValue(57600));
    QCOMPARE(s.value("AutoReconnect"), QJsonValue(false));
    // The applied settings must also be good enough to open and close the handle with.
    QCOMPARE(libzorv_open(h), 0);
    QCOMPARE(libzorv_close(h), 0);
}

void TestSettings::refusedSingleSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    // Code 1 stands for a key that is not known, code 5 for a known key whose value does not fit
    // its type.
    QTest::addRow("unknown key") << "Modell" << "61" << 1;
    QTest::addRow("text for a number") << "IPPort" << "порт" << 5;
    QTest::addRow("text for a flag") << "AutoReconnect" << "да" << 5;
}

void TestSettings::refusedSingleSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, code);
    Handle h;
    const QJsonObject before = settings(h);
    QCOMPARE(libzorv_set_single_setting(h, wide(key).c_str(), wide(value).c_str()), -1);
    QCOMPARE(libzorv_error_code(h), code);
    QVERIFY(!errorText(h).isEmpty());
    // The apply succeeds and changes nothing, which shows that the refused value was never staged.
    QCOMPARE(libzorv_apply_single_settings(h), 0);
    QCOMPARE(settings(h), before);
}

void TestSettings::refusedApplyDropsStagedSettings()
{
    Handle h;
    QCOMPARE(libzorv_set_single_setting(h, L"IPPort", L"7000"), 0);
    // Staging accepts 12345 because it is a number; whether the model is in the list is checked on
    // apply.
    QCOMPARE(libzorv_set_single_setting(h, L"Model", L"12345"), 0);
    QCOMPARE(libzorv_apply_single_settings(h), -1);
    QCOMPARE(libzorv_error_code(h), 5);
    // The apply is all or nothing: IPPort 7000 was valid by itself but falls with the refused
    // model, leaving the default.
    QCOMPARE(settings(h).value("IPPort").toInt(), 5555);
    // What was refused does not come back with the next apply.
    QCOMPARE(libzorv_apply_single_settings(h), 0);
    QCOMPARE(settings(h).value("Model").toInt(), 500);
}

void TestSettings::successClearsTheError()
{
    Handle h;
    QCOMPARE(setSettingsText(h, "nonsense"), -1);
    QVERIFY(libzorv_error_code(h) != 0);
    QCOMPARE(setSettings(h, {{"Model", 61}}), 0);
    QCOMPARE(libzorv_error_code(h), 0);
    QCOMPARE(errorText(h), QString());
    // An empty description still needs one character, the closing zero.
    QCOMPARE(libzorv_error_description(h, nullptr, 0), 1);
}

void TestSettings::serverListsDecideModel()
{
    // The list's key is the text "77", while the Model setting it allows is the number 77.
    QVERIFY(loadWorld(R"({"servers": [{"address": "192.0.2.20", "lists": {"Model": [{"key": "77", "description": "Другая"}]}}]})"));
    Handle h;
    // Address and model come in one text, so the model is checked against the list of the server
    // named beside it.
    QCOMPARE(setSettings(h, {{"RemoteServerAddr", "192.0.2.20"}, {"Model", 77}}), 0);
    // Only the address is given, yet the call fails: the check covers the settings as they would
    // be after merging, with the kept Model 77 among them.
    QCOMPARE(setSettings(h, {{"RemoteServerAddr", ""}}), -1); // 77 is not a local model
    QCOMPARE(libzorv_error_code(h), 5);
    // A server the world does not know cannot be asked: the text is taken as it is.
    QCOMPARE(setSettings(h, {{"RemoteServerAddr", "10.9.9.9"}, {"Model", 12345}}), 0);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
