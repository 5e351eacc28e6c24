// Serial devices that appear or vanish: the watcher folds a burst into one signal, and the
// properties dialog refreshes its serial port list keeping the selection still listed.
#include "SettingsDialogTest.h"
#include "platform/SerialDeviceWatcher.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

using namespace SettingsDialogTest;
using platform::SerialDeviceWatcher;

namespace {

// Opening for writing creates an absent file and empties an existing one, and the QFile closes it
// on destruction, so an empty file is left behind. False means that it could not be opened.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Reads the data held by each item rather than its visible text, since the two differ: a listed
// device has its full path as the key and a short name such as "ttyUSB0" as the text. The order is
// that of the combo box.
QStringList itemKeys(const QComboBox *combo)
{
    QStringList keys;
    for (int i = 0; i < combo->count(); ++i)
        keys << combo->itemData(i).toString();
    return keys;
}

// A directory of serial devices that both the dialog's watcher and the simulated core look at.
struct DeviceDirectory {
    // The temporary directory exists before this body runs, because members are initialised first.
    // Create the struct before the dialog, so that the devices and the variable are in place when
    // the dialog's watcher starts.
    explicit DeviceDirectory(const QStringList &names)
    {
        for (const QString &name : names)
            touch(path(name));
        // The variable belongs to the whole process and outlives this struct. cleanup() unsets it,
        // or the next test would be pointed at a directory already deleted.
        qputenv("ZORV10_SERIAL_DEVICE_DIR", QFile::encodeName(dir.path()));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString world(const QString &os = QStringLiteral("linux")) const
    {
        // Both values go in with one arg() call, so a percent sequence inside the path is not
        // taken for the second placeholder.
        return QStringLiteral(R"({"serialDeviceDir": "%1", "os": "%2"})").arg(dir.path(), os);
    }

    QTemporaryDir dir;
};

// Long enough for any burst of the tests to have been folded and signalled.
constexpr int settled = 3 * SerialDeviceWatcher::settleMs;

} // namespace

// The dialog tests build their world in a fixed order: the device directory, the simulated core
// that lists it, and last the dialog. They then change files on disk and wait for the combo box to
// follow, so the path from the watcher through the core to the form is exercised as a whole.
class TestSerialDevices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void watcherFoldsABurstIntoOneSignal();
    void watcherTakesItsDirectoryFromTheEnvironment();
    void dialogRefreshesThePortList();
    void refreshKeepsATypedName();
    void refreshKeepsAnUnpluggedPortWhereNamesCannotBeTyped();
    void failedRefreshKeepsTheList();
    void refreshAsksTheCoreOffTheGuiThread();
};

// Runs after each test, failed ones included, when the test's local dialog has already been
// destroyed. A window still found here was therefore leaked by that test.
void TestSerialDevices::cleanup()
{
    qunsetenv("ZORV10_SERIAL_DEVICE_DIR");
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestSerialDevices::watcherFoldsABurstIntoOneSignal()
{
    QTemporaryDir dir;
    SerialDeviceWatcher watcher(dir.path());
    QVERIFY(watcher.isWatching());
    // The spy has to be connected before the first file appears, or the signal it is to count
    // could be missed.
    QSignalSpy changed(&watcher, &SerialDeviceWatcher::changed);

    for (int i = 0; i < 5; ++i)
        QVERIFY(touch(dir.filePath(QStringLiteral("ttyUSB%1").arg(i))));
    // This wait ends as soon as the count reaches 1, so it cannot show that no second signal
    // follows. The fixed wait of three settling periods and the repeated comparison do that: five
    // files, still one signal.
    QTRY_COMPARE(changed.count(), 1);
    QTest::qWait(settled);
    QCOMPARE(changed.count(), 1);

    QVERIFY(touch(dir.filePath(QStringLiteral("notes.txt")))); // not a serial device
    // A signal that must not come cannot be polled for, so the test lets the full time pass before
    // it compares.
    QTest::qWait(settled);
    QCOMPARE(changed.count(), 1);

    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ttyUSB3"))));
    QTRY_COMPARE(changed.count(), 2);
    // A rename leaves the number of serial names at four: ttyUSB0, 1, 2 and 4 become ttyUSB0, 1, 2
    // and ttyACM0. The third signal shows that a changed name counts, not just a changed total.
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("ttyUSB4")), dir.filePath(QStringLiteral("ttyACM0"))));
    QTRY_COMPARE(changed.count(), 3);
}

void TestSerialDevices::watcherTakesItsDirectoryFromTheEnvironment()
{
    QTemporaryDir dir;
    qputenv("ZORV10_SERIAL_DEVICE_DIR", QFile::encodeName(dir.path()));
    // No directory is passed, so the variable must be set before this construction.
    SerialDeviceWatcher watcher;
    QCOMPARE(watcher.directory(), dir.path());
    QSignalSpy changed(&watcher, &SerialDeviceWatcher::changed);
    QVERIFY(touch(dir.filePath(QStringLiteral("ttyS4"))));
    QTRY_COMPARE(changed.count(), 1);

    qunsetenv("ZORV10_SERIAL_DEVICE_DIR");
    QCOMPARE(SerialDeviceWatcher::defaultDirectory(), QStringLiteral("/dev"));

    // A directory that is not there is simply not watched.
    watcher.setDirectory(dir.filePath(QStringLiteral("missing")));
    // The same watcher is used for both steps: a missing directory ends the watching, and a later
    // valid one starts it again without a new object.
    QVERIFY(!watcher.isWatching());
    watcher.setDirectory(dir.path());
    QVERIFY(watcher.isWatching());
}

void TestSerialDevices::dialogRefreshesThePortList()
{
    const DeviceDirectory devices({QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")});
    const QTemporaryDir &dir = devices.dir;
    SimWorld sim(devices.world());
    // The full path is stored because it is the key of the list item. The short name alone would
    // not match one.
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Port": 0, "ComFile": "%1"})").arg(dir.filePath("ttyUSB0"))));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *combo = d.get<QComboBox>("cmbComFile");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(itemKeys(combo), (QStringList{dir.filePath("ttyS0"), dir.filePath("ttyUSB0")}));
    QCOMPARE(combo->currentData().toString(), dir.filePath("ttyUSB0"));

    // A device plugged in: listed, and the selection stays.
    QVERIFY(touch(dir.filePath(QStringLiteral("ttyACM0"))));
    QTRY_COMPARE(combo->count(), 3);
    QCOMPARE(combo->currentData().toString(), dir.filePath("ttyUSB0"));
    QCOMPARE(combo->currentText(), QStringLiteral("ttyUSB0"));

    // The selected device unplugged: it stays as typed text (the driver core runs on linux).
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ttyUSB0"))));
    QTRY_COMPARE(combo->count(), 2);
    // The text is now the full path instead of "ttyUSB0": the item with the short name has gone,
    // and the held key is what remains to be shown.
    QCOMPARE(combo->currentText(), dir.filePath("ttyUSB0"));
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList()); // nothing written
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    // OK saves the port although the list no longer has it, so opening the dialog with the adapter
    // unplugged does not lose the setting.
    QCOMPARE(heldSettings(sim).value(QStringLiteral("ComFile")).toString(), dir.filePath("ttyUSB0"));
}

void TestSerialDevices::refreshKeepsATypedName()
{
    const DeviceDirectory devices({QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")});
    const QTemporaryDir &dir = devices.dir;
    SimWorld sim(devices.world());
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Port": 0, "ComFile": "%1"})").arg(dir.filePath("ttyUSB0"))));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *combo = d.get<QComboBox>("cmbComFile");

    // The adapter unplugged and plugged in again: it is selected once more.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ttyUSB0"))));
    // One item, ttyS0, is left. The kept name is in the edit field and does not count as an item.
    QTRY_COMPARE(combo->count(), 1);
    QCOMPARE(combo->currentText(), dir.filePath("ttyUSB0"));
    QVERIFY(touch(dir.filePath(QStringLiteral("ttyUSB0"))));
    QTRY_COMPARE(combo->count(), 2);
    // The kept path equals the key of the returned item, so the refresh selects that item and the
    // short name is shown again.
    QCOMPARE(combo->currentData().toString(), dir.filePath("ttyUSB0"));
    QCOMPARE(combo->currentText(), QStringLiteral("ttyUSB0"));

    // A name typed for a device not yet there stays when another device comes.
    combo->lineEdit()->selectAll();
    // With the old text selected, typing replaces it. Otherwise the new path would be mixed into
    // "ttyUSB0".
    QTest::keyClicks(combo->lineEdit(), dir.filePath("ttyACM5"));
    QVERIFY(touch(dir.filePath(QStringLiteral("ttyACM1"))));
    // The three items are ttyS0, ttyUSB0 and ttyACM1. The typed ttyACM5 is none of them and must
    // survive the refresh as text.
    QTRY_COMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), dir.filePath("ttyACM5"));
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(heldSettings(sim).value(QStringLiteral("ComFile")).toString(), dir.filePath("ttyACM5"));
}

void TestSerialDevices::refreshKeepsAnUnpluggedPortWhereNamesCannotBeTyped()
{
    const DeviceDirectory devices({QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")});
    const QTemporaryDir &dir = devices.dir;
    // The system name reported by the core is what makes the combo box read-only here, so this
    // path is tested on any host.
    SimWorld sim(devices.world(QStringLiteral("Windows")));
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Port": 0, "ComFile": "%1"})").arg(dir.filePath("ttyUSB0"))));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *combo = d.get<QComboBox>("cmbComFile");
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->currentData().toString(), dir.filePath("ttyUSB0"));

    // Unplugged, then another device comes: the held port stays an item of its own, selected.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ttyUSB0"))));
    QVERIFY(touch(dir.filePath(QStringLiteral("ttyACM0"))));
    // The removal and the new file may be folded into one refresh or come as two, so the test
    // waits for the new key and not for a number of refreshes.
    QTRY_VERIFY(itemKeys(combo).contains(dir.filePath("ttyACM0")));
    // Exactly one, because a refresh that adds the held port again would leave duplicates.
    QCOMPARE(itemKeys(combo).count(dir.filePath("ttyUSB0")), 1);
    QCOMPARE(combo->currentData().toString(), dir.filePath("ttyUSB0"));
    QCOMPARE(combo->currentText(), dir.filePath("ttyUSB0"));
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(heldSettings(sim).value(QStringLiteral("ComFile")).toString(), dir.filePath("ttyUSB0"));
}

void TestSerialDevices::failedRefreshKeepsTheList()
{
    const DeviceDirectory devices({QStringLiteral("ttyS0")});
    const QTemporaryDir &dir = devices.dir;
    SimWorld sim(devices.world());
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *combo = d.get<QComboBox>("cmbComFile");
    QCOMPARE(combo->count(), 1);
    // The failure is set up after the lists have loaded, so it meets the refresh and not the
    // opening. Clearing the trace makes sure that the call awaited below belongs to the refresh.
    zorvsim_fail("libzorv_util_mapping", 1, "Справочник недоступен", 1, -1);
    SimWorld::clearTrace();

    QVERIFY(touch(dir.filePath(QStringLiteral("ttyUSB0"))));
    // Without this wait the unchanged list would prove nothing, as the refresh might not have
    // begun.
    QTRY_VERIFY(!sim.calls(QStringLiteral("libzorv_util_mapping")).isEmpty());
    QCOMPARE(itemKeys(combo), QStringList{dir.filePath("ttyS0")});
    QCOMPARE(d.get<QLineEdit>("leResult")->text(), QString()); // not shown
}

namespace {

// Which threads the driver core calls come from while recording.
struct CallThreads {
    // Guards both counters, since the hook runs on whichever thread makes the call.
    std::mutex mutex;
    int calls = 0;
    int fromGuiThread = 0;
    // Taken when the object is constructed, so the object has to be created on the GUI thread for
    // the comparison in hook() to mean anything.
    QThread *gui = QThread::currentThread();

    // Static because the simulator takes a plain function pointer. The object comes back through
    // the context pointer and must live as long as the hook is installed.
    static void hook(const char *, void *context)
    {
        auto *self = static_cast<CallThreads *>(context);
        const std::lock_guard<std::mutex> lock(self->mutex);
        ++self->calls;
        if (QThread::currentThread() == self->gui)
            ++self->fromGuiThread;
    }
};

} // namespace

// With a server the list comes over the network, which may take long: the window keeps painting.
void TestSerialDevices::refreshAsksTheCoreOffTheGuiThread()
{
    const DeviceDirectory devices({QStringLiteral("ttyS0")});
    const QTemporaryDir &dir = devices.dir;
    SimWorld sim(devices.world());
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *combo = d.get<QComboBox>("cmbComFile");
    CallThreads threads;
    // Installed after the lists have loaded, so the calls of the opening are not counted.
    zorvsim_set_call_hook(&CallThreads::hook, &threads);

    QVERIFY(touch(dir.filePath(QStringLiteral("ttyUSB0"))));
    QTRY_COMPARE(combo->count(), 2);
    // Removed before the counters are read without the lock, and before "threads" is destroyed,
    // which happens ahead of the dialog because it was declared later.
    zorvsim_set_call_hook(nullptr, nullptr);
    // Guards the next check, which would also hold if no call had been recorded.
    QVERIFY(threads.calls > 0);
    QCOMPARE(threads.fromGuiThread, 0);
}

// The test class is defined in this source file, so the moc output has to be included after it for
// Q_OBJECT to link.
QTEST_MAIN(TestSerialDevices)
#include "tst_serial_devices.moc"
