// One call at a time on a handle: a call that starts while another runs on the same handle is
// refused, described and counted; other handles, and calls made one after the other, are not.
#include "SimTest.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

using namespace simtest;

namespace {

const QJsonObject usbAuto{{"Port", 1}, {"UsbDevicePath", "auto"}};

// The running call: a getter, so that its own end leaves the handle's error record alone.
constexpr const char *slowCall = "libzorv_get_param_double";
constexpr int slowMs = 1500;

void markStarted(const char *function, void *started)
{
    if (std::strcmp(function, slowCall) == 0)
        static_cast<std::atomic<bool> *>(started)->store(true);
}

// Runs the slow call on its own thread on `handle`; returns once it has started (or, should it
// never start, after a while, and the refusals checked then fail).
class SlowCall {
public:
    explicit SlowCall(libzorv_handle handle)
    {
        zorvsim_set_delay(slowCall, slowMs);
        zorvsim_set_call_hook(markStarted, &started_);
        thread_ = std::thread([this, handle] { result_ = libzorv_get_param_double(handle, 1); });
        const QDeadlineTimer patience(10000);
        while (!started_ && !patience.hasExpired())
            std::this_thread::yield();
    }
    ~SlowCall()
    {
        if (thread_.joinable())
            thread_.join();
        zorvsim_set_call_hook(nullptr, nullptr);
    }
    SlowCall(const SlowCall &) = delete;
    SlowCall &operator=(const SlowCall &) = delete;

    double join()
    {
        thread_.join();
        return result_;
    }

private:
    std::atomic<bool> started_{false};
    double result_ = -1;
    std::thread thread_;
};

QString refusal(const QString &function)
{
    return QStringLiteral("Вызов %1 отклонён: на этом дескрипторе ещё выполняется %2").arg(function, slowCall);
}

} // namespace

class TestOverlaps : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("ZORV10_SIM_WORLD");
        zorvsim_reset();
        zorvsim_clear_overlaps();
    }
    void cleanup() { zorvsim_clear_overlaps(); }

    void secondThreadIsRefused();
    void otherHandleIsServed();
    void callAfterTheFirstEndedIsServed();
    void countOutlivesReset();
    void refusingCanBeTurnedOff();
};

// Every kind of function: one reporting failure, a getter, a setter, and the handle's end.
void TestOverlaps::secondThreadIsRefused()
{
    Handle h;
    libzorv_set_param_int(h, 1, 7);
    const QJsonObject before = settings(h);
    const int id = zorvsim_handle_id(h);
    zorvsim_clear_trace();
    double slowResult = 0;
    {
        SlowCall running(h);
        QCOMPARE(setSettings(h, usbAuto), -1);
        QCOMPARE(libzorv_get_param_int(h, 1), 0u);
        libzorv_set_param_int(h, 1, 9);
        QCOMPARE(libzorv_destroy(h.address()), -1);
        QVERIFY(static_cast<libzorv_handle>(h) != nullptr);
        slowResult = running.join();
    }
    QCOMPARE(slowResult, 7.0); // the running call is not disturbed

    QCOMPARE(zorvsim_overlaps(), 4);
    QCOMPARE(QString::fromUtf8(zorvsim_overlap_report()),
             QStringLiteral("%1 libzorv_set_settings during %2\n"
                            "%1 libzorv_get_param_int during %2\n"
                            "%1 libzorv_set_param_int during %2\n"
                            "%1 libzorv_destroy during %2\n")
                 .arg(id)
                 .arg(slowCall));
    // The last refused call's error, once the handle is free again.
    QCOMPARE(libzorv_error_code(h), 11);
    QCOMPARE(errorText(h), refusal(QStringLiteral("libzorv_destroy")));
    QCOMPARE(settings(h), before);
    QCOMPARE(libzorv_get_param_int(h, 1), 7u);
    QCOMPARE(zorvsim_live_handles(), 1);

    // Each refused call is traced as it ended, before the running one.
    const QStringList lines = traceLines();
    QVERIFY2(lines.size() >= 5, qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("%1 libzorv_set_settings(").arg(id)), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).endsWith(QLatin1String(" -> -1")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(3), QStringLiteral("%1 libzorv_destroy() -> -1").arg(id));
    QCOMPARE(lines.at(4), QStringLiteral("%1 %2(1) -> 7").arg(id).arg(slowCall));
    QCOMPARE(zorvsim_overlaps(), 4); // reading the error and the settings afterwards overlapped nothing
}

void TestOverlaps::otherHandleIsServed()
{
    Handle busy;
    Handle other;
    {
        SlowCall running(busy);
        QCOMPARE(setSettings(other, usbAuto), 0);
        QCOMPARE(libzorv_open(other), 0);
        QCOMPARE(libzorv_close(other), 0);
        running.join();
    }
    QCOMPARE(settings(other).value("UsbDevicePath").toString(), QString("auto"));
    QCOMPARE(zorvsim_overlaps(), 0);
    QCOMPARE(QString::fromUtf8(zorvsim_overlap_report()), QString());
}

// One handle used by two threads in turn, each call after the other's has returned.
void TestOverlaps::callAfterTheFirstEndedIsServed()
{
    Handle h;
    zorvsim_set_delay("libzorv_set_settings", 20);
    for (int round = 0; round < 5; ++round) {
        int there = 1;
        std::thread other([&h, &there] { there = setSettings(h, usbAuto); });
        other.join();
        QCOMPARE(there, 0);
        QCOMPARE(libzorv_open(h), 0);
        QCOMPARE(libzorv_close(h), 0);
    }
    QCOMPARE(zorvsim_overlaps(), 0);
}

void TestOverlaps::countOutlivesReset()
{
    Handle h;
    {
        SlowCall running(h);
        QCOMPARE(libzorv_close(h), -1);
        running.join();
    }
    zorvsim_reset();
    QVERIFY(loadWorld(R"({"version": "1"})"));
    QCOMPARE(zorvsim_overlaps(), 1);
    QCOMPARE(QString::fromUtf8(zorvsim_overlap_report()),
             QStringLiteral("%1 libzorv_close during %2\n").arg(zorvsim_handle_id(h)).arg(slowCall));
    zorvsim_clear_overlaps();
    QCOMPARE(zorvsim_overlaps(), 0);
    QCOMPARE(QString::fromUtf8(zorvsim_overlap_report()), QString());
}

void TestOverlaps::refusingCanBeTurnedOff()
{
    Handle h;
    zorvsim_refuse_overlaps(0);
    {
        SlowCall running(h);
        QCOMPARE(setSettings(h, usbAuto), 0);
        running.join();
    }
    QCOMPARE(zorvsim_overlaps(), 0);
    QCOMPARE(settings(h).value("UsbDevicePath").toString(), QString("auto"));

    zorvsim_reset(); // on again
    {
        SlowCall running(h);
        QCOMPARE(libzorv_close(h), -1);
        running.join();
    }
    QCOMPARE(zorvsim_overlaps(), 1);
}

QTEST_GUILESS_MAIN(TestOverlaps)
#include "tst_overlaps.moc"
