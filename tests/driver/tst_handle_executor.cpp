// The handle's serial executor: one sequence at a time in the order handed over, results and
// failures back on the GUI thread, nothing delivered to a receiver that is gone.
#include "driver/DriverException.h"
#include "driver/HandleExecutor.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

namespace {

// Runs HandleExecutor through its contract: each test builds an executor on a dummy handle, gives
// it sequences with run or post, and checks on the main thread what came back. run returns or
// rethrows the sequence's own result, while post hands an Outcome to a handler that needs the main
// thread's event loop. Tests that post therefore go through waitUntilIdle or a QTRY macro before
// they look at a handler's effects. The handle is the address of a static int, so sequences here
// may compare it but must not pass it to the driver.
libzorv_handle fakeHandle()
{
    static int dummy = 0;
    return reinterpret_cast<libzorv_handle>(&dummy);
}

// Records how many sequences are inside at once and in which order they came.
struct Overlap {
    std::atomic<int> inside{0};
    // High-water mark of inside; it stays at 1 as long as no two sequences overlap.
    std::atomic<int> most{0};
    std::mutex mutex;
    std::vector<int> order;

    void enter(int id)
    {
        const int now = ++inside;
        int seen = most;
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
        // the new maximum is stored or another thread has stored one at least as high. With two
        // sequences inside, now is 2, seen is 1, and most becomes 2, which fails the test.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Keeps the sequence inside long enough for a wrongly parallel one to enter and be
        // counted.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        {
            // The vector needs its own lock: if sequences did overlap, unguarded push_backs would
            // race and the test could crash instead of reporting the overlap.
            const std::lock_guard<std::mutex> lock(mutex);
            order.push_back(id);
        }
        --inside;
    }
};

} // namespace

class TestHandleExecutor : public QObject
{
    Q_OBJECT

private slots:
    void sequencesRunOneAtATimeInOrder();
    void runGivesTheResultAndTheHandle();
    void runRethrowsTheFailure();
    void runFromInsideASequenceFailsInsteadOfDeadlocking();
    void postDeliversOnTheGuiThread();
    void postDropsTheResultOfAGoneReceiver();
    void postKeepsAFailingHandlerFromTheEventLoop();
    void waitUntilIdleSeesEarlierResultsHandled();
    void theWindowKeepsItsEventsDuringRun();
    void destructionWaitsForTheWork();
};

void TestHandleExecutor::sequencesRunOneAtATimeInOrder()
{
    // Both records live outside the executor's block, because sequences and handlers write to them
    // through references until the executor is gone.
    Overlap overlap;
    std::vector<int> delivered;
    {
        HandleExecutor executor(fakeHandle());
        QObject receiver;
        int id = 0;
        // Each round posts four sequences and runs a fifth: round 0 posts ids 0 to 3 and runs 4,
        // and twenty rounds give ids 0 to 99.
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 4; ++i) {
                const int mine = id++;
                executor.post(&receiver, [&overlap, mine](libzorv_handle) { overlap.enter(mine); },
                              [&delivered, mine](const Outcome<void> &) { delivered.push_back(mine); });
            }
            const int mine = id++;
            executor.run([&overlap, mine](libzorv_handle) { overlap.enter(mine); });
            // Id 4 lands after 0 to 3 only if run returns after the handlers of everything posted
            // earlier have been called. The final comparison of delivered with order depends on
            // that. No lock is needed, since the handlers run on this same thread.
            delivered.push_back(mine);
        }
        executor.waitUntilIdle();
    }
    QCOMPARE(overlap.most.load(), 1);
    QCOMPARE(int(overlap.order.size()), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(overlap.order[size_t(i)], i);
    QCOMPARE(delivered, overlap.order);
}

void TestHandleExecutor::runGivesTheResultAndTheHandle()
{
    HandleExecutor executor(fakeHandle());
    libzorv_handle seen = nullptr;
    const QString result = executor.run([&seen](libzorv_handle h) {
        seen = h;
        return QStringLiteral("готово");
    });
    QCOMPARE(result, QStringLiteral("готово"));
    QCOMPARE(seen, fakeHandle());
}

void TestHandleExecutor::runRethrowsTheFailure()
{
    HandleExecutor executor(fakeHandle());
    try {
        executor.run([](libzorv_handle) -> int { throw DriverException(7, QStringLiteral("Нет связи")); });
        QFAIL("the failure was not rethrown");
    } catch (const DriverException &e) {
        QCOMPARE(e.code(), 7);
        QCOMPARE(e.description(), QStringLiteral("Нет связи"));
    }
    // The executor goes on after a failure.
    QCOMPARE(executor.run([](libzorv_handle) { return 5; }), 5);
}

void TestHandleExecutor::runFromInsideASequenceFailsInsteadOfDeadlocking()
{
    HandleExecutor executor(fakeHandle());
    // The nested call would wait on the worker for the very sequence it is part of. The
    // logic_error it throws leaves the sequence and reaches this thread through run, like any
    // other failure.
    QVERIFY_EXCEPTION_THROWN(executor.run([&executor](libzorv_handle) { executor.waitUntilIdle(); }),
                             std::logic_error);
}

void TestHandleExecutor::postDeliversOnTheGuiThread()
{
    HandleExecutor executor(fakeHandle());
    QObject receiver;
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    QString failure;
    executor.post(
        &receiver,
        [&workThread](libzorv_handle) -> int {
            workThread = QThread::currentThread();
            throw DriverException(3, QStringLiteral("Порт занят"));
        },
        [&](const Outcome<int> &outcome) {
            doneThread = QThread::currentThread();
            try {
                // get rethrows the exception that the sequence ended with, here on the receiver's
                // side.
                outcome.get();
            } catch (const DriverException &e) {
                failure = e.description();
            }
        });
    // Spins the event loop until the handler has run. The handler sets failure last, so workThread
    // and doneThread are filled in by the time this passes.
    QTRY_COMPARE(failure, QStringLiteral("Порт занят"));
    QVERIFY(workThread != QThread::currentThread());
    QCOMPARE(doneThread, QThread::currentThread());
}

void TestHandleExecutor::postKeepsAFailingHandlerFromTheEventLoop()
{
    HandleExecutor executor(fakeHandle());
    QObject receiver;
    bool nextHandled = false;
    // The first handler throws something other than a DriverException. The second post shows that
    // the event loop survived it and that later results still arrive.
    executor.post(&receiver, [](libzorv_handle) { return 1; }, [](const Outcome<int> &) { throw std::bad_alloc(); });
    executor.post(&receiver, [](libzorv_handle) { return 2; }, [&nextHandled](const Outcome<int> &) { nextHandled = true; });
    QTRY_VERIFY(nextHandled);
    QVERIFY(!executor.isBusy());
}

void TestHandleExecutor::postDropsTheResultOfAGoneReceiver()
{
    HandleExecutor executor(fakeHandle());
    bool called = false;
    {
        QObject receiver;
        executor.post(&receiver, [](libzorv_handle) { return 1; }, [&called](const Outcome<int> &) { called = true; });
        // Unlike waitUntilIdle, this must not process events, or the handler would run while the
        // receiver is still alive and set called.
        executor.blockUntilIdle(); // the result is queued for a receiver that now goes away
    }
    // Gives the queued result its chance to be delivered; without this the test would pass even if
    // the handler were still pending.
    QCoreApplication::processEvents();
    executor.waitUntilIdle();
    QVERIFY(!called);
}

void TestHandleExecutor::waitUntilIdleSeesEarlierResultsHandled()
{
    HandleExecutor executor(fakeHandle());
    QObject receiver;
    int handled = 0;
    for (int i = 0; i < 10; ++i) {
        executor.post(&receiver,
                      [](libzorv_handle) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); },
                      [&handled](const Outcome<void> &) { ++handled; });
    }
    // Ten sequences of at least 2 ms each cannot be done yet right after posting, so the executor
    // has to report itself busy.
    QVERIFY(executor.isBusy());
    executor.waitUntilIdle();
    QCOMPARE(handled, 10);
    QVERIFY(!executor.isBusy());
}

void TestHandleExecutor::theWindowKeepsItsEventsDuringRun()
{
    HandleExecutor executor(fakeHandle());
    std::atomic<bool> ticked{false};
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticked] { ticked = true; });
    timer.start(5);
    // The sequence ends once the GUI thread has shown that it handles its events meanwhile.
    const bool sawTick = executor.run([&ticked](libzorv_handle) {
        // Bounded to 5000 sleeps of 1 ms, so if run blocked the event loop the test would fail
        // after some five seconds instead of hanging.
        for (int i = 0; i < 5000 && !ticked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Converted to a plain bool, because an atomic cannot be copied out as the result.
        return bool(ticked);
    });
    QVERIFY(sawTick);
}

void TestHandleExecutor::destructionWaitsForTheWork()
{
    std::atomic<bool> ended{false};
    {
        HandleExecutor executor(fakeHandle());
        QObject receiver;
        executor.post(&receiver,
                      [&ended](libzorv_handle) {
                          // Long enough that the block normally ends, and the executor is
                          // destroyed, while the sequence is still asleep.
                          std::this_thread::sleep_for(std::chrono::milliseconds(50));
                          ended = true;
                      },
                      [](const Outcome<void> &) {});
    }
    QVERIFY(ended);
}

QTEST_MAIN(TestHandleExecutor)
#include "tst_handle_executor.moc"
