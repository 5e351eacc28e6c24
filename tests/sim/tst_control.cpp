// The control interface: faults, delays, text quirks, the trace, the log, the version and the
// start world; and handles used from several threads at once.
#include "SimTest.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace simtest;

namespace {

// Settings with which a handle opens in the default world, as faultDoesNoWork() shows.
const QJsonObject usbAuto{{"Port", 1}, {"UsbDevicePath", "auto"}};

} // namespace

// Sets faults, delays and text quirks through the zorvsim_ functions, calls the library as a
// program would, and checks the results, the trace, the log and the world. The simulator's state
// belongs to the whole process and not to a handle, so a control left on by one test would reach
// the next; init() resets it before each. Tests that count trace lines also clear the trace
// themselves or account for the lines of creating and destroying handles.
class TestControl : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The environment is cleared before the reset because the reset reads the start world's
        // path from it; the other way round, a path set by the previous test would still be
        // loaded.
        qunsetenv("ZORV10_SIM_WORLD");
        qunsetenv("ZORV10_LOG_FILE");
        zorvsim_reset();
    }

    void faultsCountCalls_data();
    void faultsCountCalls();
    void faultDoesNoWork();
    void starFaultSparesErrorReading();
    void ownFaultGoesBeforeStar();
    void delaySleepsFirst();
    void delayDoesNotHoldOtherCalls();
    void textQuirks_data();
    void textQuirks();
    void quirkIsPerFunction();
    void traceLines();
    void traceNamesThreadsWhenAsked();
    void unknownHandleIsRefused();
    void logLines();
    void version_data();
    void version();
    void resetClearsControls();
    void startWorldFromEnvironment();
    void badWorldIsRefused();
    void parallelHandles();
};

void TestControl::faultsCountCalls_data()
{
    QTest::addColumn<int>("fromCall");
    QTest::addColumn<int>("times");
    QTest::addColumn<QList<int>>("results");
    // Calls are counted from 1, and -1 for times means without end. "Twice from the second" lets
    // call 1 through, fails calls 2 and 3, and lets call 4 through again; times 0 fails none.
    QTest::addRow("always") << 1 << -1 << QList<int>{-1, -1, -1, -1};
    QTest::addRow("from the third call") << 3 << -1 << QList<int>{0, 0, -1, -1};
    QTest::addRow("twice from the second") << 2 << 2 << QList<int>{0, -1, -1, 0};
    QTest::addRow("never") << 1 << 0 << QList<int>{0, 0, 0, 0};
}

void TestControl::faultsCountCalls()
{
    QFETCH(int, fromCall);
    QFETCH(int, times);
    QFETCH(QList<int>, results);
    Handle h;
    zorvsim_fail("libzorv_close", 42, "Сбой ККТ", fromCall, times);
    // Reading the code and the text between the closes does not use up the fault's count, which is
    // kept for libzorv_close alone. A successful close also wipes the error of the failed one
    // before it.
    for (int result : results) {
        QCOMPARE(libzorv_close(h), result);
        QCOMPARE(libzorv_error_code(h), result == 0 ? 0 : 42);
        QCOMPARE(errorText(h), result == 0 ? QString() : QString("Сбой ККТ"));
    }
}

void TestControl::faultDoesNoWork()
{
    Handle h;
    zorvsim_fail("libzorv_set_settings", 5, "нет", 1, 1);
    QCOMPARE(setSettings(h, usbAuto), -1);
    // The path is still empty, so the failed call stored nothing. The fault was for one call, and
    // the same settings are accepted right after.
    QCOMPARE(settings(h).value("UsbDevicePath").toString(), QString());
    QCOMPARE(setSettings(h, usbAuto), 0);
    zorvsim_fail("libzorv_open", 2, "Нет связи с ККТ", 1, 1);
    QCOMPARE(libzorv_open(h), -1);
    // A fault in open must not leave a connection counted as open, or the next open would start
    // from a wrong state.
    QCOMPARE(zorvsim_open_connections(), 0);
    QCOMPARE(libzorv_open(h), 0);
    QCOMPARE(libzorv_close(h), 0);
}

void TestControl::starFaultSparesErrorReading()
{
    Handle h;
    zorvsim_fail("*", 7, "Всё сломалось", 1, -1);
    // The star fails calls that do work, but the two that read the error answer normally, as
    // otherwise the fault's own code and text could not be seen. Setting and reading a parameter
    // are spared as well.
    QCOMPARE(libzorv_open(h), -1);
    QCOMPARE(libzorv_util_mapping(h), -1);
    QCOMPARE(libzorv_error_code(h), 7);
    QCOMPARE(errorText(h), QString("Всё сломалось"));
    libzorv_set_param_str(h, 1, L"x");
    QCOMPARE(paramText(h, 1), QString("x"));
}

void TestControl::ownFaultGoesBeforeStar()
{
    Handle h;
    zorvsim_fail("*", 7, "общий", 1, -1);
    // The fault for close takes over for that function only; open still meets the star's fault, so
    // the two exist side by side.
    zorvsim_fail("libzorv_close", 8, "свой", 1, -1);
    QCOMPARE(libzorv_close(h), -1);
    QCOMPARE(libzorv_error_code(h), 8);
    QCOMPARE(libzorv_open(h), -1);
    QCOMPARE(libzorv_error_code(h), 7);
}

void TestControl::delaySleepsFirst()
{
    Handle h;
    zorvsim_set_delay("libzorv_close", 100);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(libzorv_close(h), 0);
    QVERIFY(timer.elapsed() >= 100);
    // Unlike a star fault, a star delay reaches parameter reading too.
    zorvsim_set_delay("*", 60);
    timer.start();
    libzorv_get_param_int(h, 1);
    QVERIFY(timer.elapsed() >= 60);
}

void TestControl::delayDoesNotHoldOtherCalls()
{
    Handle slow;
    Handle quick;
    zorvsim_set_delay("libzorv_open", 1500);
    std::thread sleeper([&slow] { libzorv_open(slow); });
    // Gives the other thread time to get into its call, which then still has well over a second to
    // sleep.
    QTest::qWait(200);
    QCOMPARE(libzorv_close(quick), 0); // does not wait for the sleeping call
    // Joined before the trace is read, so that the slow call's line is there.
    sleeper.join();
    const QStringList lines = simtest::traceLines();
    // A call is traced when it ends: the quick one stands first although the slow one began
    // earlier.
    const int quickLine = lines.indexOf(QString("%1 libzorv_close() -> 0").arg(zorvsim_handle_id(quick)));
    // The result is left open in the pattern because it does not matter here whether a handle
    // without settings opens. A line not found gives -1, which the last check also refuses.
    const int slowLine = lines.indexOf(QRegularExpression(QString("%1 libzorv_open\\(\\) -> .*").arg(zorvsim_handle_id(slow))));
    QVERIFY(quickLine >= 0);
    QVERIFY(slowLine > quickLine);
}

void TestControl::textQuirks_data()
{
    QTest::addColumn<int>("quirk");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("buffer"); // what the call left in 8 characters of '#'; '0' for a zero
    // The text is "abcde", so the result is 6, five letters and the zero, whether or not it fits.
    // Cut to size 3, a normal read keeps "ab" and uses the third place for the zero.
    QTest::addRow("normal, fits") << int(ZORVSIM_TEXT_NORMAL) << 0 << 8 << 6 << "abcde0##";
    QTest::addRow("normal, cut") << int(ZORVSIM_TEXT_NORMAL) << 0 << 3 << 6 << "ab0#####";
    QTest::addRow("unterminated, fits") << int(ZORVSIM_TEXT_UNTERMINATED) << 0 << 8 << 6 << "abcde###";
    // Without the closing zero all 3 places go to letters, and nothing beyond the given size is
    // touched.
    QTest::addRow("unterminated, cut") << int(ZORVSIM_TEXT_UNTERMINATED) << 0 << 3 << 6 << "abc#####";
    QTest::addRow("negative") << int(ZORVSIM_TEXT_NEGATIVE) << 0 << 8 << -1 << "########";
    QTest::addRow("reported 200") << int(ZORVSIM_TEXT_REPORT) << 200 << 8 << 200 << "abcde0##";
    // The reported size replaces the result even when it is too small for the text, and the 3
    // letters then fill the buffer with no closing zero.
    QTest::addRow("reported less than the text") << int(ZORVSIM_TEXT_REPORT) << 3 << 3 << 3 << "abc#####";
}

void TestControl::textQuirks()
{
    QFETCH(int, quirk);
    QFETCH(int, reported);
    QFETCH(int, size);
    QFETCH(int, result);
    QFETCH(QString, buffer);
    Handle h;
    libzorv_set_param_str(h, 9, L"abcde");
    zorvsim_set_text_quirk("libzorv_get_param_str", quirk, reported);
    // The buffer is always 8 long, whatever size is passed, so a write past the given size shows
    // up as a lost '#'.
    std::vector<wchar_t> chars(8, L'#');
    QCOMPARE(libzorv_get_param_str(h, 9, chars.data(), size), result);
    QString left;
    // Neither '0' nor '#' occurs in the text itself, so the picture of the buffer cannot be
    // misread.
    for (wchar_t c : chars)
        left += c == L'\0' ? QChar('0') : QChar(static_cast<char16_t>(c));
    QCOMPARE(left, buffer);
}

void TestControl::quirkIsPerFunction()
{
    Handle h;
    libzorv_set_param_str(h, 9, L"abcde");
    QCOMPARE(libzorv_close(h), 0);
    // A quirk on one function leaves the others alone: the parameter still reports 6. The later
    // star quirk reaches functions that have none of their own.
    zorvsim_set_text_quirk("libzorv_error_description", ZORVSIM_TEXT_REPORT, 200);
    QCOMPARE(libzorv_get_param_str(h, 9, nullptr, 0), 6);
    QCOMPARE(libzorv_error_description(h, nullptr, 0), 200);
    zorvsim_set_text_quirk("*", ZORVSIM_TEXT_NEGATIVE, 0);
    QCOMPARE(libzorv_get_param_str(h, 9, nullptr, 0), -1);
    QCOMPARE(libzorv_get_settings(h, nullptr, 0), -1);
    QCOMPARE(libzorv_error_description(h, nullptr, 0), 200); // its own quirk stays
}

// The thread marks tell a call made on this thread from one made on another; a reset ends them.
void TestControl::traceNamesThreadsWhenAsked()
{
    libzorv_handle h = nullptr;
    QCOMPARE(libzorv_create(&h), 0);
    // Drops the line of libzorv_create, leaving just the three reads counted below.
    zorvsim_clear_trace();
    libzorv_get_param_int(h, 65650);
    zorvsim_set_trace_threads(1);
    const unsigned long long here = zorvsim_current_thread();
    unsigned long long there = 0;
    libzorv_get_param_int(h, 65650);
    // Written on the other thread and read here only after join(), which makes the plain variable
    // enough.
    std::thread other([&] {
        there = zorvsim_current_thread();
        libzorv_get_param_int(h, 65650);
    });
    other.join();
    QVERIFY(here != there);
    const QStringList lines = QString::fromUtf8(zorvsim_trace()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // This call was made before marks were switched on, so its line ends with the result; lines
    // already written are not marked afterwards.
    QVERIFY2(lines.at(0).endsWith(QLatin1String("-> 0")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(" [thread %1]").arg(here)), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).endsWith(QStringLiteral(" [thread %1]").arg(there)), qPrintable(lines.at(2)));

    zorvsim_reset();
    // The handle from before the reset still works, and the reset has put the trace back to its
    // form without marks.
    libzorv_get_param_int(h, 65650);
    QVERIFY(!QString::fromUtf8(zorvsim_trace()).contains(QLatin1String("[thread")));
    libzorv_destroy(&h);
}

void TestControl::traceLines()
{
    zorvsim_clear_trace();
    libzorv_handle h = nullptr;
    QCOMPARE(libzorv_create(&h), 0);
    // The id is asked for instead of written out, as it is the simulator that hands it out; the
    // expected lines are built from it.
    const QString id = QString::number(zorvsim_handle_id(h));
    QVERIFY(id.toInt() > 0);
    libzorv_set_param_int(h, 65650, 7);
    libzorv_set_param_double(h, 65651, -5.5);
    libzorv_set_param_bool(h, 65591, 1);
    libzorv_set_param_str(h, 65652, L"Model \"x\"\n\\");
    wchar_t buffer[128];
    libzorv_get_param_str(h, 65652, buffer, 128);
    libzorv_get_param_int(h, 65650);
    libzorv_get_param_double(h, 65651);
    libzorv_get_param_bool(h, 65591);
    libzorv_set_single_setting(h, L"ComFile", L"/dev/ttyS0");
    libzorv_set_settings(h, L"{\"Model\": 61}");
    libzorv_open(h);
    libzorv_error_code(h);
    libzorv_error_description(h, buffer, 128);
    libzorv_get_settings(h, buffer, 64);
    libzorv_log_write(L"FiscalPrinter", 2, L"[ПОИСК] Поиск ККТ");
    libzorv_get_version_string();
    libzorv_destroy(&h);

    // A line is the handle's id, the call with its arguments, and the result. Calls without a
    // handle carry 0. Text is quoted with quotes, line breaks and backslashes escaped, which keeps
    // one call on one line. A text read shows the buffer's size and returns the size needed: the
    // 11 characters set above and a zero make 12.
    const QStringList expected = {
        id + " libzorv_create() -> 0",
        id + " libzorv_set_param_int(65650, 7) -> 0",
        id + " libzorv_set_param_double(65651, -5.5) -> 0",
        id + " libzorv_set_param_bool(65591, 1) -> 0",
        id + R"( libzorv_set_param_str(65652, "Model \"x\"\n\\") -> 0)",
        id + " libzorv_get_param_str(65652, 128) -> 12",
        id + " libzorv_get_param_int(65650) -> 7",
        id + " libzorv_get_param_double(65651) -> -5.5",
        id + " libzorv_get_param_bool(65591) -> 1",
        id + R"( libzorv_set_single_setting("ComFile", "/dev/ttyS0") -> 0)",
        id + R"( libzorv_set_settings("{\"Model\": 61}") -> 0)",
        id + " libzorv_open() -> -1",
        id + " libzorv_error_code() -> 2",
        id + " libzorv_error_description(128) -> 16",
        QString(), // the settings text's size, checked below
        "0 libzorv_log_write(\"FiscalPrinter\", 2, \"[ПОИСК] Поиск ККТ\") -> 0",
        "0 libzorv_get_version_string() -> \"10.10.8.0\"",
        id + " libzorv_destroy() -> 0",
    };
    QStringList lines = simtest::traceLines();
    // Comes before the use of index 14: a list of another length ends the test here instead of
    // being read past its end.
    QCOMPARE(lines.size(), expected.size());
    // The settings text's size depends on nothing here but the defaults; check its form only.
    QVERIFY(QRegularExpression("^" + id + " libzorv_get_settings\\(64\\) -> \\d{3,}$").match(lines[14]).hasMatch());
    // Index 14 is the settings read, and the empty string holds its place in the expected list.
    // Both are taken out so that the rest can be compared in order; a call added before it moves
    // the index in all three places.
    lines.removeAt(14);
    QStringList others = expected;
    others.removeAt(14);
    QCOMPARE(lines, others);
    zorvsim_clear_trace();
    QCOMPARE(QString(zorvsim_trace()), QString());
}

void TestControl::unknownHandleIsRefused()
{
    zorvsim_clear_trace();
    // The address of a local variable is a non-null pointer that the library never gave out, so it
    // has to be looked up and not merely tested for null.
    int stranger = 0;
    QCOMPARE(libzorv_open(&stranger), -1);
    QCOMPARE(libzorv_error_code(&stranger), -1);
    QCOMPARE(libzorv_get_param_int(&stranger, 1), 0u);
    QCOMPARE(libzorv_open(nullptr), -1);
    QCOMPARE(zorvsim_handle_id(&stranger), 0);
    // A refused call is still traced, under id 0 like the calls that have no handle.
    QCOMPARE(simtest::traceLines().value(0), QString("0 libzorv_open() -> -1"));
}

void TestControl::logLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zorv10.log");
    // Written before a file is named, so it goes to the log in memory only. The variable takes
    // effect at the next write, without a reset.
    QCOMPARE(libzorv_log_write(L"FiscalPrinter", 0, L"до файла"), 0);
    qputenv("ZORV10_LOG_FILE", path.toLocal8Bit());
    QCOMPARE(libzorv_log_write(L"FiscalPrinter", 2, L"[ПОИСК] Поиск ККТ на COM/dev/ttyS0:115200..."), 0);
    QCOMPARE(libzorv_log_write(L"FiscalPrinter", 0, L"[ПОИСК] Нет ответов из сети"), 0);
    // A missing tag is refused and adds nothing to the file or to the log in memory, as the two
    // comparisons below show.
    QCOMPARE(libzorv_log_write(nullptr, 0, L"x"), -1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QCOMPARE(written, QString("FiscalPrinter\t2\t[ПОИСК] Поиск ККТ на COM/dev/ttyS0:115200...\n"
                              "FiscalPrinter\t0\t[ПОИСК] Нет ответов из сети\n"));
    // The log in memory has all three lines, the file just the last two.
    QCOMPARE(QString::fromUtf8(zorvsim_log()), "FiscalPrinter\t0\tдо файла\n" + written);
    zorvsim_clear_log();
    QCOMPARE(QString(zorvsim_log()), QString());
}

void TestControl::version_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("version");
    // An empty world here means that none is loaded. The last row differs from it: a world that
    // gives an empty version keeps it and does not fall back to the default.
    QTest::addRow("default") << "" << "10.10.8.0";
    QTest::addRow("of the world") << R"({"version": "10.10.9.1"})" << "10.10.9.1";
    QTest::addRow("empty") << R"({"version": ""})" << "";
}

void TestControl::version()
{
    QFETCH(QString, world);
    QFETCH(QString, version);
    if (!world.isEmpty())
        QVERIFY(loadWorld(world.toUtf8()));
    QCOMPARE(QString::fromUtf8(libzorv_get_version_string()), version);
}

void TestControl::resetClearsControls()
{
    Handle h;
    QVERIFY(loadWorld(R"({"version": "1"})"));
    zorvsim_fail("libzorv_close", 1, "x", 1, -1);
    zorvsim_set_delay("libzorv_close", 2000);
    zorvsim_set_text_quirk("*", ZORVSIM_TEXT_NEGATIVE, 0);
    // Leaves a line for the reset to remove; without it the empty log below would prove nothing.
    libzorv_log_write(L"t", 0, L"m");
    zorvsim_reset();
    // The trace and log are read before the next library call, which would add a line of its own.
    QCOMPARE(QString(zorvsim_trace()), QString());
    QCOMPARE(QString(zorvsim_log()), QString());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(libzorv_close(h), 0); // the handle made before stays valid
    // The close itself shows that the fault is gone; the time shows the same for the 2000 ms
    // delay, and the settings size for the negative quirk.
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(libzorv_get_settings(h, nullptr, 0) > 0, true);
    QCOMPARE(QString(libzorv_get_version_string()), QString("10.10.8.0"));
    // Compared as parsed JSON, so spacing and the order of members do not count.
    QCOMPARE(QJsonDocument::fromJson(zorvsim_world()), QJsonDocument::fromJson(zorvsim_default_world()));
}

void TestControl::startWorldFromEnvironment()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("world.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"version": "7.7.7.7", "os": "Windows"})");
    // Closed first, so that the buffered text is on disk when the reset reads the file.
    file.close();
    qputenv("ZORV10_SIM_WORLD", path.toLocal8Bit());
    zorvsim_reset();
    QCOMPARE(QString(libzorv_get_version_string()), QString("7.7.7.7"));
    QCOMPARE(world().value("devices").toArray().size(), 3); // the rest is the default world's
    // A variable set to nothing counts as no start world, and the default comes back.
    qputenv("ZORV10_SIM_WORLD", "");
    zorvsim_reset();
    QCOMPARE(QString(libzorv_get_version_string()), QString("10.10.8.0"));
    // Loading by path gives the same world without the environment; a missing file is answered
    // with -1.
    QCOMPARE(zorvsim_load_world_file(path.toLocal8Bit().constData()), 0);
    QCOMPARE(world().value("os").toString(), QString("Windows"));
    QCOMPARE(zorvsim_load_world_file(dir.filePath("missing.json").toLocal8Bit().constData()), -1);
}

void TestControl::badWorldIsRefused()
{
    // A version unlike the default is loaded first, so the check after the two refusals can tell a
    // world left as it was from one reset to the default.
    QVERIFY(loadWorld(R"({"version": "2"})"));
    QCOMPARE(zorvsim_load_world("{\"version\": "), -1);
    QCOMPARE(zorvsim_load_world("[]"), -1);
    QCOMPARE(QString(libzorv_get_version_string()), QString("2"));
    // Members of the wrong kind are taken as missing, never as a crash.
    QVERIFY(loadWorld(R"({"lists": 5, "devices": {"a": 1}, "servers": "x", "serialPorts": [1, {"name": 2}]})"));
    Handle h;
    QCOMPARE(setSettings(h, usbAuto), 0);
    // The same settings open in the default world, so this failure shows that a devices member of
    // the wrong kind does not bring the default registers back.
    QCOMPARE(libzorv_open(h), -1);
    QCOMPARE(libzorv_error_code(h), 2);
    QCOMPARE(mapping(h, "Model").isEmpty(), false);
}

void TestControl::parallelHandles()
{
    const int threads = 8;
    const int rounds = 25;
    // A port of its own for each thread, serial and USB in turn: a port is held by one handle.
    QJsonArray ports;
    QJsonArray devices;
    for (int t = 0; t < threads; ++t) {
        const QString name = QStringLiteral("/dev/port%1").arg(t);
        // Odd threads get a USB register of model 62, even ones a serial one of model 61. The
        // different models let a worker notice an answer that came from another kind of register.
        if (t % 2) {
            devices.append(QJsonObject{{"model", 62}, {"channel", QJsonObject{{"port", 1}, {"usbDevicePath", name}}}});
        } else {
            ports.append(QJsonObject{{"name", name}});
            devices.append(QJsonObject{{"model", 61}, {"channel", QJsonObject{{"port", 0}, {"comFile", name}}}});
        }
    }
    QVERIFY(loadWorld(QJsonDocument(QJsonObject{{"serialPorts", ports}, {"devices", devices}}).toJson()));
    // A short sleep inside each query makes it likely that the threads' connections overlap.
    zorvsim_set_delay("libzorv_query_data", 2);
    // The workers only count failures; the comparing is left to the test's own thread, where a
    // failed QCOMPARE can end the test.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&failures, t] {
            const std::wstring port = QStringLiteral("/dev/port%1").arg(t).toStdWString();
            for (int r = 0; r < rounds; ++r) {
                libzorv_handle h = nullptr;
                libzorv_create(&h);
                const std::wstring text = t % 2 ? L"{\"Port\": 1, \"UsbDevicePath\": \"" + port + L"\"}"
                                                : L"{\"Port\": 0, \"ComFile\": \"" + port + L"\"}";
                libzorv_set_param_int(h, 65587, 0);
                // The chain stops at the first step that fails, so the round's remaining calls,
                // destroy among them, are not made. A failure therefore shows in the trace count
                // and perhaps in the open connections as well.
                const bool ok = libzorv_set_settings(h, text.c_str()) == 0 && libzorv_open(h) == 0
                    && libzorv_query_data(h) == 0 && libzorv_get_param_int(h, 65544) == (t % 2 ? 62u : 61u)
                    && libzorv_close(h) == 0 && libzorv_destroy(&h) == 0;
                if (!ok)
                    ++failures;
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    QCOMPARE(failures.load(), 0);
    // Each round makes 8 calls: create, set parameter, set settings, open, query, get parameter,
    // close and destroy. That is 8 × 25 × 8 = 1600 lines, so a line lost between threads is
    // noticed.
    QCOMPARE(simtest::traceLines().size(), threads * rounds * 8);
    QCOMPARE(zorvsim_open_connections(), 0);
    // A handle made where another has just gone is not taken for the one still in use.
    QCOMPARE(zorvsim_overlaps(), 0);
    // Each thread keeps to its own port and closes it before its next round, so no open should
    // ever find its port taken.
    QCOMPARE(zorvsim_held_port_refusals(), 0);
}

// Makes a QCoreApplication only, so the test runs without a display; qWait() needs no more than
// that.
QTEST_GUILESS_MAIN(TestControl)
#include "tst_control.moc"
