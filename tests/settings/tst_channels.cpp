// Which channel fields the properties form offers: by the chosen port kind, by the lists the
// driver core gives, and by the system that serves the handle.
#include "SettingsDialogTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace SettingsDialogTest;

namespace {

// The order here fixes the order of the list enabledChannelFields() returns, so the expected lists
// in the data rows must name their fields in the same order.
const char *const channelFields[] = {"cmbBaudrate", "cmbComFile", "cmbUsbDevicePath",
                                     "leIPAddress", "spinIPPort",  "leMACAddress"};

// A widget also counts as disabled when one of its parents is disabled, so this reports what the
// user can really reach, not just the field's own flag.
QStringList enabledChannelFields(const OpenedDialog &d)
{
    QStringList enabled;
    for (const char *name : channelFields) {
        if (d.get<QWidget>(name)->isEnabled())
            enabled << QLatin1String(name);
    }
    return enabled;
}

// isVisible() is true only while the parents are shown too, so the dialog must be open when this
// is called. The result follows the order of the names below, and the expected lists rely on that.
QStringList visibleRows(const OpenedDialog &d)
{
    QStringList visible;
    for (const char *name : {"lbComFile", "cmbComFile", "cmbBaudrate", "lbUsbDevicePath", "cmbUsbDevicePath",
                             "lbMACAddress", "leMACAddress"}) {
        if (d.get<QWidget>(name)->isVisible())
            visible << QLatin1String(name);
    }
    return visible;
}

} // namespace

class TestChannels : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void portKindEnablesItsFields_data();
    void portKindEnablesItsFields();
    void listsDecideTheRows_data();
    void listsDecideTheRows();
    void typedSerialDeviceOnlyOnLinux_data();
    void typedSerialDeviceOnlyOnLinux();
    void enterKeepsATypedSerialDevice();
    void oddListsFillWhatTheyCan();
};

// QtTest runs this after each data row, when the test's own SimWorld and dialog have already gone
// out of scope. Actions that no window triggered are dropped here so that they cannot fire in the
// next row.
void TestChannels::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestChannels::portKindEnablesItsFields_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("0 serial port") << 0 << QStringList{"cmbBaudrate", "cmbComFile"};
    QTest::newRow("1 USB") << 1 << QStringList{"cmbUsbDevicePath"};
    QTest::newRow("2 TCP/IP") << 2 << QStringList{"leIPAddress", "spinIPPort"};
    QTest::newRow("3 MAC address") << 3 << QStringList{"leMACAddress"};
}

void TestChannels::portKindEnablesItsFields()
{
    QFETCH(int, port);
    QFETCH(QStringList, enabled);
    SimWorld sim;
    // Loaded with the kind...
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Port": %1})").arg(port)));
    // The settings have to be in the handle before this line, because the first half of the test
    // is about the state the form takes from loading, without any choice by the user.
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    QCOMPARE(enabledChannelFields(d), enabled);

    // ...and chosen by the user after another one.
    auto *cmbPort = d.get<QComboBox>("cmbPort");
    // Another kind is chosen first because setting a combo box to its current index emits no
    // signal. The modulo wraps the last kind to the first: 3 gives (3 + 1) % 4 = 0. The items
    // carry their keys as strings, hence QString::number().
    cmbPort->setCurrentIndex(cmbPort->findData(QString::number((port + 1) % 4)));
    // Without this check the comparison after switching back would also pass for a form that
    // ignores the combo box.
    QVERIFY(enabledChannelFields(d) != enabled);
    cmbPort->setCurrentIndex(cmbPort->findData(QString::number(port)));
    QCOMPARE(enabledChannelFields(d), enabled);
}

void TestChannels::listsDecideTheRows_data()
{
    QTest::addColumn<QString>("lists");
    QTest::addColumn<QStringList>("visible");
    const QStringList all{"lbComFile", "cmbComFile", "cmbBaudrate", "lbUsbDevicePath", "cmbUsbDevicePath",
                          "lbMACAddress", "leMACAddress"};
    // An empty string stands for the simulator's default world; listsDecideTheRows() then passes
    // no description at all.
    QTest::newRow("every kind and several USB devices") << QString() << all;
    QTest::newRow("no serial port kind hides the port and its speed")
        << QStringLiteral(R"({"Port": [{"key": "1", "description": "USB"}, {"key": "2", "description": "TCP/IP"},
                                       {"key": "3", "description": "MAC"}]})")
        << QStringList{"lbUsbDevicePath", "cmbUsbDevicePath", "lbMACAddress", "leMACAddress"};
    QTest::newRow("no MAC kind hides the MAC address")
        << QStringLiteral(R"({"Port": [{"key": "0", "description": "COM"}, {"key": "1", "description": "USB"}]})")
        << QStringList{"lbComFile", "cmbComFile", "cmbBaudrate", "lbUsbDevicePath", "cmbUsbDevicePath"};
    // One device leaves nothing to choose, so the row goes. The next row shows that the rule is
    // exactly one entry, not fewer than two: an empty list keeps the row visible.
    QTest::newRow("a single USB device hides the USB row")
        << QStringLiteral(R"({"UsbDevicePath": [{"key": "auto", "description": "Автоматически"}]})")
        << QStringList{"lbComFile", "cmbComFile", "cmbBaudrate", "lbMACAddress", "leMACAddress"};
    QTest::newRow("no USB device keeps the row, empty") << QStringLiteral(R"({"UsbDevicePath": []})") << all;
}

void TestChannels::listsDecideTheRows()
{
    QFETCH(QString, lists);
    QFETCH(QStringList, visible);
    // The row's text becomes the value of "lists", so it must be a complete JSON object. Lists it
    // does not name are expected to keep their defaults: the row with a single USB device still
    // shows the serial and MAC rows.
    SimWorld sim(lists.isEmpty() ? QString() : QStringLiteral(R"({"lists": %1})").arg(lists));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    QCOMPARE(visibleRows(d), visible);
    // This looks for the literal text, including the space after the colon, so reformatting the
    // JSON in that data row would silently skip the count check.
    if (lists.contains(QLatin1String("\"UsbDevicePath\": []")))
        QCOMPARE(d.get<QComboBox>("cmbUsbDevicePath")->count(), 0);
}

void TestChannels::typedSerialDeviceOnlyOnLinux_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<bool>("typed");
    QTest::newRow("linux") << QStringLiteral("linux") << true;
    // The system name is compared exactly: "Linux" must behave like any other foreign system and
    // leave the combo box closed to typing.
    QTest::newRow("Linux differs in case") << QStringLiteral("Linux") << false;
    QTest::newRow("Windows") << QStringLiteral("Windows") << false;
}

void TestChannels::typedSerialDeviceOnlyOnLinux()
{
    QFETCH(QString, os);
    QFETCH(bool, typed);
    SimWorld sim(QStringLiteral(R"({"os": "%1"})").arg(os));
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Port": 0, "ComFile": "/dev/ttyS1"})")));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *combo = d.get<QComboBox>("cmbComFile");
    QCOMPARE(combo->isEditable(), typed);
    // A combo box that is not editable has no line edit, lineEdit() returns null, so the typing
    // below is only for the editable case.
    if (!typed)
        return;

    combo->setFocus();
    // With the loaded "/dev/ttyS1" selected, the first key replaces it; otherwise the new name
    // would be added to the old one.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("/dev/ttyACM0"));
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(heldSettings(sim).value(QStringLiteral("ComFile")).toString(), QStringLiteral("/dev/ttyACM0"));
}

void TestChannels::enterKeepsATypedSerialDevice()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Port": 0, "ComFile": "/dev/ttyS1"})")));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *combo = d.get<QComboBox>("cmbComFile");
    QVERIFY(combo->isEditable());
    // Taken before typing, because Return in an editable QComboBox inserts the text as a new item
    // under Qt's default insert policy. An unchanged count proves that the form prevents this.
    const int listed = combo->count();

    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("/dev/ttyACM0"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->count(), listed); // a typed name is no item of the driver core's list
    QCOMPARE(combo->currentText(), QStringLiteral("/dev/ttyACM0"));
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(heldSettings(sim).value(QStringLiteral("ComFile")).toString(), QStringLiteral("/dev/ttyACM0"));
}

void TestChannels::oddListsFillWhatTheyCan()
{
    // The raw string needs its own delimiter, since the text contains )" after "Москва", which
    // would end a plain R"( literal. The three lists are odd in different ways: an entry without a
    // description, an object in place of an array, and a string whose JSON array is never closed.
    SimWorld sim(QStringLiteral(R"json({"lists": {
        "OfdChannel": [{"key": "0"}, {"key": "1", "description": "Ethernet"}],
        "TimeZone": {"key": "2", "description": "МСК+0 (Москва)"},
        "SilentReboot": "[{\"key\": \"0\", \"description\": \"Не использовать\"}"}})json"));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    auto *ofd = d.get<QComboBox>("cmbOfdChannel");
    // The entry without a description still counts, so its key stays selectable and the second
    // entry keeps index 1.
    QCOMPARE(ofd->count(), 2);
    QCOMPARE(ofd->itemText(0), QString()); // no description: an item with empty text
    QCOMPARE(ofd->itemData(0).toString(), QStringLiteral("0"));
    QCOMPARE(d.get<QComboBox>("cmbTimeZone")->count(), 0);    // not an array
    QCOMPARE(d.get<QComboBox>("cmbSilentReboot")->count(), 0); // not a list at all
    QCOMPARE(d.get<QComboBox>("cmbModel")->count(), 5);        // the others are unaffected
}

QTEST_MAIN(TestChannels)
#include "tst_channels.moc"
