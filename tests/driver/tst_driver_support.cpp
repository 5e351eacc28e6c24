// The driver layer's shared pieces: the safe JSON parse, the library's own pool, the off-thread wait.
#include "driver/JsonText.h"
#include "driver/OffThread.h"
#include "driver/ThreadPool.h"

#include <QtTest>
#include <stdexcept>
#include <thread>

class TestDriverSupport : public QObject
{
    Q_OBJECT

private slots:
    void parsesOrRefuses_data();
    void parsesOrRefuses();
    void poolIsOurOwn();
    void workRunsOffTheCallingThreadWhileEventsFlow();
    void workFailureReachesTheCaller();
    void whatTheWorkPostedIsHandledWhenTheWaitReturns();
    void waitEndedEarlyStillLeavesTheWorkToThePool();
};

namespace {

std::string nested(int depth)
{
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

} // namespace

void TestDriverSupport::parsesOrRefuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parses");
    QTest::newRow("object") << QByteArray(R"({"a": 1})") << true;
    QTest::newRow("list") << QByteArray(R"([{"key": "1"}])") << true;
    QTest::newRow("broken") << QByteArray(R"({"a": )") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("nested 900 deep") << QByteArray::fromStdString(nested(900)) << true;
    // jsoncpp throws past its stack limit: that is a text that does not parse, not a crash.
    QTest::newRow("nested 100000 deep") << QByteArray::fromStdString(nested(100000)) << false;
}

void TestDriverSupport::parsesOrRefuses()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parses);
    Json::Value root(42);
    std::string reason;
    QCOMPARE(parseJsonText(text.toStdString(), root, &reason), parses);
    if (!parses) {
        QVERIFY(!reason.empty());
        QVERIFY(root.isNull());
    }
}

void TestDriverSupport::poolIsOurOwn()
{
    const int hostLimit = QThreadPool::globalInstance()->maxThreadCount();
    QVERIFY(&libraryThreadPool() != QThreadPool::globalInstance());
    QCOMPARE(libraryThreadPool().maxThreadCount(), kLibraryPoolThreads);
    runOffGuiThread([] {});
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), hostLimit);
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

void TestDriverSupport::workRunsOffTheCallingThreadWhileEventsFlow()
{
    int timerTicks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++timerTicks; });
    timer.start(5);
    QThread *workThread = nullptr;
    const int result = runOffGuiThread([&] {
        workThread = QThread::currentThread();
        QThread::msleep(200);
        return 7;
    });
    QCOMPARE(result, 7);
    QVERIFY(workThread != nullptr);
    QVERIFY(workThread != QThread::currentThread());
    // The caller's own events went on while it waited.
    QVERIFY(timerTicks > 0);
}

void TestDriverSupport::workFailureReachesTheCaller()
{
    QVERIFY_EXCEPTION_THROWN(runOffGuiThread([] { throw std::runtime_error("x"); }), std::runtime_error);
    QVERIFY_EXCEPTION_THROWN(runOffGuiThread([]() -> int { throw std::runtime_error("y"); }), std::runtime_error);
}

void TestDriverSupport::whatTheWorkPostedIsHandledWhenTheWaitReturns()
{
    // Work that ends at once (already finished when the wait begins) as well as work that takes
    // a moment: a queued notice it sent has reached the caller's thread before the wait returns.
    for (int i = 0; i < 200; ++i) {
        QObject receiver;
        bool handled = false;
        runOffGuiThread([&receiver, &handled, i] {
            if (i % 50 == 0)
                QThread::msleep(20);
            QMetaObject::invokeMethod(&receiver, [&handled] { handled = true; }, Qt::QueuedConnection);
        });
        QVERIFY2(handled, qPrintable(QString::number(i)));
    }
}

// A host that quits while we wait ends our event loop early; the wait then blocks until the work
// has ended, but the work still runs on the pool, even when it had not started yet (the pool
// full): a driver call must never be made on the GUI thread.
void TestDriverSupport::waitEndedEarlyStillLeavesTheWorkToThePool()
{
    QSemaphore started;
    QSemaphore release;
    for (int i = 0; i < kLibraryPoolThreads; ++i) {
        libraryThreadPool().start([&] {
            started.release();
            release.acquire();
        });
    }
    QVERIFY(started.tryAcquire(kLibraryPoolThreads, 10000));
    // Let the pool go from a thread of its own: the GUI thread is blocked by then.
    std::thread releaser([&release] {
        QThread::msleep(300);
        release.release(kLibraryPoolThreads);
    });
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    QThread *workThread = nullptr;
    runOffGuiThread([&workThread] { workThread = QThread::currentThread(); });
    releaser.join();
    QVERIFY(libraryThreadPool().waitForDone(10000));

    QVERIFY(workThread != nullptr);
    QVERIFY(workThread != QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestDriverSupport)
#include "tst_driver_support.moc"
