// The check and the Parameters button talk to the device off the GUI thread while the dialog
// stays busy, its buttons usable (a press waits for the session); neither they nor the list loading wait for the
// host's own thread pool; a close that fails is logged and tried again; before the lists arrive
// the model read at opening is the one compared.
#include "SettingsDialogTest.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <mutex>

using namespace SettingsDialogTest;

namespace {

const QString onTtyS0 = QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600})");

// The driver core calls made while recording, each with the thread that made it.
struct CallThreads {
    // Atomic because the test switches it on the GUI thread while the hook reads it on whichever
    // thread makes the call.
    std::atomic_bool recording{false};
    // Guards calls, which the hook appends to from other threads while the test may be reading it.
    std::mutex mutex;
    QList<QPair<QString, QThread *>> calls;

    // Static, so that it can serve as a plain callback; the object comes back through the context
    // pointer given at registration.
    static void hook(const char *function, void *context)
    {
        auto *self = static_cast<CallThreads *>(context);
        // Tested before taking the lock, so calls outside the recorded stretch leave no trace.
        if (!self->recording)
            return;
        const std::lock_guard<std::mutex> lock(self->mutex);
        self->calls.append({QString::fromLatin1(function), QThread::currentThread()});
    }
    // Builds a separate list under the lock, so the caller can walk through the names while
    // further calls are being recorded.
    QStringList functions()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        QStringList names;
        for (const auto &call : calls)
            names << call.first;
        return names;
    }
    // Those of the given functions made from the GUI thread.
    QStringList onGuiThread(const QStringList &of)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        QStringList names;
        for (const auto &call : calls) {
            // The application object lives in the GUI thread, so its thread() identifies that
            // thread. The stored pointers are only compared, never followed, so it does not matter
            // if a worker thread has ended since.
            if (call.second == qApp->thread() && of.contains(call.first))
                names << call.first;
        }
        return names;
    }
};

// The tests take the expected number of enabled widgets from the size of this array plus one for
// the server field, so a button added here is counted without further changes.
const char *const driverButtons[] = {"pbtnPortsWithDvcSearch", "pbtnCheckConnection", "pbtnEcrParams", "pbtnAbout",
                                     "pbtnCancel", "pbtnOk"};

// What the form showed while a sequence ran.
struct Meanwhile {
    // Tells a look that found nothing enabled from a look that never took place.
    bool seen = false;
    QStringList enabled; // buttons (and the server field) still enabled
    QString result;
    // -1 means that no override cursor was set.
    int cursor = -1;
};

// Called from a timer while a button's sequence is still running, and once more afterwards to see
// that the dialog has recovered. It reads widgets, so it must run on the GUI thread.
Meanwhile lookMeanwhile(OpenedDialog &d)
{
    Meanwhile m;
    m.seen = true;
    for (const char *name : driverButtons) {
        if (d.get<QPushButton>(name)->isEnabled())
            m.enabled << QString::fromLatin1(name);
    }
    if (d.get<QLineEdit>("leRemoteAddr")->isEnabled())
        m.enabled << QStringLiteral("leRemoteAddr");
    m.result = d.get<QLineEdit>("leResult")->text();
    // Only the application-wide override cursor is read, not the one a single widget may have set
    // for itself.
    m.cursor = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
    return m;
}

// clickButton() returns an action that takes the window, and the second pair of parentheses runs
// it at once. As a plain function this can also be handed over as an action itself.
void closeParameters(QWidget *params)
{
    ModalDriver::clickButton(QStringLiteral("pbtnClose"))(params);
}

} // namespace

class TestDeviceSession : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void callsRunOffTheGuiThreadWhileBusy_data();
    void callsRunOffTheGuiThreadWhileBusy();
    void longSequenceShowsAProgressWindow();
    void searchAndAboutAskTheCoreOffTheGuiThread();
    void nothingWaitsForTheHostsPool();
    void failingCloseIsLoggedAndTriedAgain_data();
    void failingCloseIsLoggedAndTriedAgain();
    void beforeTheListsTheModelReadAtOpeningCounts_data();
    void beforeTheListsTheModelReadAtOpeningCounts();
};

void TestDeviceSession::cleanup()
{
    ModalDriver::clearActions();
    // The hook's context is a local variable of the test that set it, so the registration must not
    // carry over into the next test.
    zorvsim_set_call_hook(nullptr, nullptr);
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(leftOverWindows(), QStringList());
    // Override cursors are stacked for the whole application, so one that was set and not restored
    // would stay for the tests that follow.
    QVERIFY(!QApplication::overrideCursor());
}

void TestDeviceSession::callsRunOffTheGuiThreadWhileBusy_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("sequence"); // the calls that must not come from the GUI thread
    QTest::addColumn<bool>("fails");
    const QStringList check{"libzorv_set_settings", "libzorv_open", "libzorv_query_data", "libzorv_open_drawer",
                            "libzorv_close"};
    // No close is listed because the recording stops as soon as the parameters dialog appears, and
    // the connection is still in use then.
    const QStringList params{"libzorv_set_settings", "libzorv_open", "libzorv_query_data"};
    QTest::newRow("Проверка связи") << QStringLiteral("pbtnCheckConnection") << QStringLiteral("Проверка связи...")
                                    << check << false;
    // A failed open skips the query and the drawer, yet the close still follows.
    QTest::newRow("Проверка связи, the device does not answer")
        << QStringLiteral("pbtnCheckConnection") << QStringLiteral("Проверка связи...")
        << QStringList{"libzorv_set_settings", "libzorv_open", "libzorv_close"} << true;
    QTest::newRow("Параметры ККТ") << QStringLiteral("pbtnEcrParams") << QStringLiteral("Подключение к ККТ...")
                                   << params << false;
    // Unlike the successful case, this one does list the close: no parameters dialog appears to
    // stop the recording, so the whole sequence is seen.
    QTest::newRow("Параметры ККТ, the device does not answer")
        << QStringLiteral("pbtnEcrParams") << QStringLiteral("Подключение к ККТ...")
        << QStringList{"libzorv_set_settings", "libzorv_open", "libzorv_close"} << true;
}

void TestDeviceSession::callsRunOffTheGuiThreadWhileBusy()
{
    QFETCH(QString, button);
    QFETCH(QString, step);
    QFETCH(QStringList, sequence);
    QFETCH(bool, fails);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    CallThreads threads;
    // Registered after the lists have arrived, and recording is still off, so the calls made while
    // opening the dialog stay out.
    zorvsim_set_call_hook(&CallThreads::hook, &threads);
    zorvsim_set_delay("libzorv_open", 600); // long enough for the look at 100 ms on any machine
    if (fails)
        zorvsim_fail("libzorv_open", 2, "Нет связи с ККТ", 1, 1);
    const bool params = button == QLatin1String("pbtnEcrParams");
    bool paramsShown = false;
    // The action is prepared only when the dialog should come. If the dialog came after a failed
    // open, paramsShown would stay false, but the modal window would find nobody to close it here.
    if (params && !fails) {
        ModalDriver::whenModalNamed(QStringLiteral("ZorvParamsDialog"), [&](QWidget *params) {
            threads.recording = false; // the parameters dialog's own reads are not this sequence
            paramsShown = true;
            closeParameters(params);
        });
    }

    Meanwhile meanwhile;
    // Must be started before the click, which returns only when the sequence is over. The timer
    // fires in the event loop that keeps running meanwhile, at 100 ms, well inside the 600 ms the
    // open takes.
    QTimer::singleShot(100, d.dialog, [&] { meanwhile = lookMeanwhile(d); });
    threads.recording = true;
    QTest::mouseClick(d.get<QPushButton>(qPrintable(button)), Qt::LeftButton);
    threads.recording = false;

    QVERIFY(meanwhile.seen);
    // Six buttons and the server field make 7: nothing may be disabled while the device is being
    // talked to.
    QCOMPARE(meanwhile.enabled.size(), int(std::size(driverButtons)) + 1);
    QCOMPARE(meanwhile.result, step);
    QCOMPARE(meanwhile.cursor, int(Qt::BusyCursor));
    const QStringList steps{"libzorv_set_settings", "libzorv_open", "libzorv_query_data", "libzorv_open_drawer",
                            "libzorv_close"};
    // Other driver calls may be recorded as well; they are dropped so that the comparison is about
    // these five steps alone.
    QStringList seen = threads.functions();
    seen.erase(std::remove_if(seen.begin(), seen.end(), [&](const QString &f) { return !steps.contains(f); }),
               seen.end());
    // Compares order and number, so a step made twice fails just like a missing one.
    QCOMPARE(seen, sequence);
    QCOMPARE(threads.onGuiThread(steps), QStringList());
    // Afterwards the dialog is as it was, and a failure says why.
    QCOMPARE(lookMeanwhile(d).enabled.size(), int(std::size(driverButtons)) + 1);
    QCOMPARE(paramsShown, params && !fails);
    // After a success only the disappearance of the step's text is required here, since the two
    // buttons leave different results behind.
    const QString result = d.get<QLineEdit>("leResult")->text();
    if (fails)
        QCOMPARE(result, QStringLiteral("[2] Нет связи с ККТ"));
    else
        QVERIFY2(result != step, qPrintable(result));
}

// The search's lists and About's driver version are read before their windows open, neither on
// the GUI thread: a server's lists may take seconds.
void TestDeviceSession::searchAndAboutAskTheCoreOffTheGuiThread()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    CallThreads threads;
    zorvsim_set_call_hook(&CallThreads::hook, &threads);
    QStringList shown;
    // Notes which window came and dismisses it. The names are gathered in order, so one comparison
    // at the end covers both windows.
    const auto close = [&shown](QWidget *window) {
        shown << window->objectName();
        ModalDriver::reject()(window);
    };
    ModalDriver::whenModalNamed(QStringLiteral("ZorvSearchDialog"), close);
    // Recording runs through both clicks. The action for the second window is set only after the
    // first click has returned, so the two cannot be mixed up.
    threads.recording = true;
    QTest::mouseClick(d.get<QPushButton>("pbtnPortsWithDvcSearch"), Qt::LeftButton);
    ModalDriver::whenModalNamed(QStringLiteral("DialogAbout"), close);
    QTest::mouseClick(d.get<QPushButton>("pbtnAbout"), Qt::LeftButton);
    threads.recording = false;

    QCOMPARE(shown, (QStringList{"ZorvSearchDialog", "DialogAbout"}));
    const QStringList seen = threads.functions();
    // Without these two checks the last comparison would also pass if nothing had been recorded at
    // all.
    QVERIFY2(seen.contains(QStringLiteral("libzorv_util_mapping")), qPrintable(seen.join(' ')));
    QVERIFY2(seen.contains(QStringLiteral("libzorv_get_version_string")), qPrintable(seen.join(' ')));
    // The recorded names serve as their own filter, so not one of the calls, whatever its name,
    // may have come from the GUI thread.
    QCOMPARE(threads.onGuiThread(seen), QStringList());
}

void TestDeviceSession::longSequenceShowsAProgressWindow()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    // Long enough for both looks to fall inside the call: at 200 ms the window must still be
    // absent, at 1000 ms it must be there.
    zorvsim_set_delay("libzorv_open", 1500);
    // Searches afresh each time, because the window comes and goes during the check and a kept
    // pointer could outlive it.
    const auto progress = [&d] { return d.dialog->findChild<QProgressDialog *>(QStringLiteral("progressDriverCall")); };

    // Starts as true, and label starts empty, so a timer that never fired makes the test fail
    // instead of pass.
    bool shownEarly = true;
    QString label;
    QTimer::singleShot(200, d.dialog, [&] { shownEarly = progress() && progress()->isVisible(); });
    QTimer::singleShot(1000, d.dialog, [&] {
        if (progress() && progress()->isVisible())
            label = progress()->labelText();
    });
    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);

    QVERIFY(!shownEarly);
    QCOMPARE(label, QStringLiteral("Проверка связи..."));
    QVERIFY(!progress()); // gone with the check
}

void TestDeviceSession::nothingWaitsForTheHostsPool()
{
    // A host whose own background work holds every thread of Qt's global pool.
    QThreadPool *hosts = QThreadPool::globalInstance();
    // The pool belongs to the whole process, so its limit is kept here and put back at the end for
    // the tests that follow.
    const int hostsLimit = hosts->maxThreadCount();
    // With room for one thread, the single task started below is enough to occupy the pool
    // completely.
    hosts->setMaxThreadCount(1);
    // The task waits on this for at most 10 seconds, so it ends by itself even if it is never
    // released.
    QSemaphore release;
    QThreadPool::globalInstance()->start([&release] { release.tryAcquire(1, 10000); });

    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    // The result is only stored, since QVERIFY would leave the function before the task is
    // released and the limit restored. The 3000 limit is below the task's 10 seconds, so lists
    // that needed the pool would not arrive in time.
    const bool listsLoaded = d.waitForLists(1, 3000);
    if (listsLoaded)
        QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
    const QString checked = d.get<QLineEdit>("leResult")->text();
    release.release();
    // The task holds a reference to the local semaphore, so it has to be finished before this
    // function returns.
    hosts->waitForDone();
    // Read before the old limit is restored; otherwise it could not show whether the dialog had
    // changed the limit of 1 set above.
    const int limitAfter = hosts->maxThreadCount();
    hosts->setMaxThreadCount(hostsLimit);

    QVERIFY(listsLoaded);
    QVERIFY2(checked.startsWith(QStringLiteral("ЗОРВ-Ф 01")), qPrintable(checked));
    QCOMPARE(limitAfter, 1); // the host's limit is its own
}

void TestDeviceSession::failingCloseIsLoggedAndTriedAgain_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");
    // After a check the failure follows the device's identity, which did come.
    QTest::newRow("after a check") << QStringLiteral("pbtnCheckConnection")
                                   << QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.; "
                                                     "Не удалось закрыть соединение с ККТ: [5] Отказ");
    // The parameters sequence leaves the result field empty, even though the first close failed;
    // the failure is then only found in the log.
    QTest::newRow("after the parameters") << QStringLiteral("pbtnEcrParams") << QString();
}

void TestDeviceSession::failingCloseIsLoggedAndTriedAgain()
{
    QFETCH(QString, button);
    QFETCH(QString, shown);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    // Drops what opening the dialog may have logged, so that the log can be compared as a whole
    // below.
    zorvsim_clear_log();
    // Only the first close fails, so the second succeeds: the expected calls end in -1 and then 0.
    zorvsim_fail("libzorv_close", 5, "Отказ", 1, 1);
    // Used by the parameters row alone. In the check row no such window appears and cleanup()
    // discards the action.
    ModalDriver::whenModalNamed(QStringLiteral("ZorvParamsDialog"), closeParameters);

    QTest::mouseClick(d.get<QPushButton>(qPrintable(button)), Qt::LeftButton);

    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(sim.calls(QStringLiteral("libzorv_close")),
             (QStringList{QStringLiteral("%1 libzorv_close() -> -1").arg(sim.handleId()),
                          QStringLiteral("%1 libzorv_close() -> 0").arg(sim.handleId())}));
    // Two closes leave one entry: the failure is logged, the successful second try is not.
    QCOMPARE(QString::fromUtf8(zorvsim_log()),
             QStringLiteral("FiscalPrinter\t0\tНе удалось закрыть соединение с ККТ: [5] Отказ\n"));
    QCOMPARE(d.get<QLineEdit>("leResult")->text(), shown);
}

void TestDeviceSession::beforeTheListsTheModelReadAtOpeningCounts_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Проверка связи") << QStringLiteral("pbtnCheckConnection");
    QTest::newRow("Параметры ККТ") << QStringLiteral("pbtnEcrParams");
}

void TestDeviceSession::beforeTheListsTheModelReadAtOpeningCounts()
{
    QFETCH(QString, button);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onTtyS0));
    // Holds the lists back for 400 ms, so that the click at 100 ms meets a form without them. It
    // must be set before the dialog is opened.
    zorvsim_set_delay("libzorv_get_remote_server_info", 400);
    OpenedDialog d(sim);
    ShownBoxes boxes;
    QString firstModal;
    // Takes whichever modal window comes first. A warning about the model would be recorded and
    // dismissed here, so it makes the test fail by its name instead of leaving it blocked.
    ModalDriver::whenModal([&firstModal](QWidget *modal) {
        firstModal = modal->objectName();
        if (firstModal == QLatin1String("ZorvParamsDialog"))
            closeParameters(modal);
        else
            ModalDriver::reject()(modal);
    }, 3000);

    // -1 marks a click that never happened, while 0 is the value wanted: the model list was still
    // empty at that moment.
    int itemsAtClick = -1;
    bool clicked = false;
    // The click is made from a timer and returns only after the button's sequence, so clicked
    // turns true when that is over.
    QTimer::singleShot(100, d.dialog, [&] {
        itemsAtClick = d.get<QComboBox>("cmbModel")->count();
        QTest::mouseClick(d.get<QPushButton>(qPrintable(button)), Qt::LeftButton);
        clicked = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 5000);
    QVERIFY(d.waitForLists());

    QCOMPARE(itemsAtClick, 0);
    // The combo box had no model to offer at the click, so a comparison with its empty choice
    // would have warned; the handle's model 61 matches the device.
    QVERIFY2(!boxes.titles.contains(QStringLiteral("Внимание!")), qPrintable(boxes.titles.join(QLatin1Char(','))));
    if (button == QLatin1String("pbtnCheckConnection"))
        QVERIFY(d.get<QLineEdit>("leResult")->text().startsWith(QStringLiteral("ЗОРВ-Ф 01")));
    else
        QCOMPARE(firstModal, QStringLiteral("ZorvParamsDialog"));
}

QTEST_MAIN(TestDeviceSession)
#include "tst_device_session.moc"
