// Controls that show a host what a driver core may do to it: the thread of each call, settings
// texts given as they are, keys of a newer driver core, list texts given as they are.
#include "SimTest.h"

#include <QtTest>

#include <mutex>
#include <thread>

using namespace simtest;

namespace {

struct SeenCalls {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> calls;
};

void recordCall(const char *function, void *context)
{
    auto *seen = static_cast<SeenCalls *>(context);
    const std::lock_guard<std::mutex> lock(seen->mutex);
    seen->calls.emplace_back(function, std::this_thread::get_id());
}

QString rawSettings(libzorv_handle h)
{
    return readWhole([h](wchar_t *b, int s) { return libzorv_get_settings(h, b, s); });
}

} // namespace

class TestHostViews : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("ZORV10_SIM_WORLD");
        zorvsim_reset();
    }

    void hookSeesTheCallingThread();
    void settingsTextIsGivenUntilAWrite();
    void unknownKeysKeptOnlyWhenAsked_data();
    void unknownKeysKeptOnlyWhenAsked();
    void listTextIsGivenAsItStands();
    void resetRemovesThem();
};

void TestHostViews::hookSeesTheCallingThread()
{
    Handle h;
    SeenCalls seen;
    zorvsim_set_call_hook(recordCall, &seen);
    std::thread::id other;
    std::thread worker([&h, &other] {
        other = std::this_thread::get_id();
        libzorv_open(h);
    });
    worker.join();
    libzorv_close(h);
    zorvsim_set_call_hook(nullptr, nullptr);
    libzorv_close(h); // no hook any more

    QCOMPARE(seen.calls.size(), size_t(2));
    QCOMPARE(QString::fromStdString(seen.calls[0].first), QStringLiteral("libzorv_open"));
    QVERIFY(seen.calls[0].second == other);
    QCOMPARE(QString::fromStdString(seen.calls[1].first), QStringLiteral("libzorv_close"));
    QVERIFY(seen.calls[1].second == std::this_thread::get_id());
}

void TestHostViews::settingsTextIsGivenUntilAWrite()
{
    Handle h;
    const QString deep = QString(5000, QLatin1Char('['));
    zorvsim_set_settings_text(h, deep.toUtf8().constData());
    QCOMPARE(rawSettings(h), deep);
    // A refused write leaves the text; an accepted one ends it.
    QVERIFY(setSettingsText(h, QStringLiteral("not json")) < 0);
    QCOMPARE(rawSettings(h), deep);
    QCOMPARE(setSettings(h, QJsonObject{{"Model", 61}}), 0);
    QCOMPARE(settings(h).value("Model").toInt(), 61);
    QCOMPARE(settings(h).value("TimeZone").toInt(), 2);
}

void TestHostViews::unknownKeysKeptOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("a driver core of today drops them") << false;
    QTest::newRow("a newer one keeps them") << true;
}

void TestHostViews::unknownKeysKeptOnlyWhenAsked()
{
    QFETCH(bool, keep);
    Handle h;
    zorvsim_keep_unknown_settings(keep ? 1 : 0);
    QCOMPARE(setSettings(h, QJsonObject{{"NewerKey", QJsonArray{1, "a"}}, {"Model", 62}}), 0);
    const QJsonObject held = settings(h);
    QCOMPARE(held.contains("NewerKey"), keep);
    if (keep)
        QCOMPARE(held.value("NewerKey").toArray(), (QJsonArray{1, "a"}));
    QCOMPARE(held.value("Model").toInt(), 62);
}

void TestHostViews::listTextIsGivenAsItStands()
{
    Handle h;
    const QByteArray broken = "[{\"key\": \"1\"";
    zorvsim_set_list_text("TimeZone", broken.constData());
    QCOMPARE(mapping(h, "TimeZone"), QString::fromUtf8(broken));
    QVERIFY(mapping(h, "Port").startsWith('['));
    QVERIFY(mapping(h, "Port") != QString::fromUtf8(broken));
    zorvsim_set_list_text("TimeZone", "");
    QCOMPARE(QJsonDocument::fromJson(mapping(h, "TimeZone").toUtf8()).array().size(), 11);
}

void TestHostViews::resetRemovesThem()
{
    Handle h;
    SeenCalls seen;
    zorvsim_set_call_hook(recordCall, &seen);
    zorvsim_set_settings_text(h, "x");
    zorvsim_keep_unknown_settings(1);
    zorvsim_set_list_text("Port", "x");
    zorvsim_reset();
    QCOMPARE(mapping(h, "Port") == QStringLiteral("x"), false);
    QCOMPARE(setSettings(h, QJsonObject{{"NewerKey", 1}}), 0);
    QVERIFY(!settings(h).contains("NewerKey"));
    QVERIFY(seen.calls.empty());
}

QTEST_MAIN(TestHostViews)
#include "tst_host_views.moc"
