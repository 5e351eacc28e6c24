// What the properties form shows of the model and the channel is what the check and ОК write:
// for a device taken from the search window and for values read from the settings; and the
// check's result line goes once the user changes the model or the channel.
#include "SettingsDialogTest.h"
#include "search/SearchTestSupport.h"
#include "search/ZorvSearchDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

using namespace SettingsDialogTest;
using Map = QMap<QString, QString>;

namespace {

// The first name of a pair is the settings key, the second the combo's object name. Together with
// IPAddress, IPPort and MACAddress these must be the same eight keys that heldChannel lists: the
// maps are compared whole, so a key present in one alone fails the comparison.
const char *const ComboOfKey[][2] = {{"Model", "cmbModel"},         {"Port", "cmbPort"},
                                     {"BaudRate", "cmbBaudrate"},    {"UsbDevicePath", "cmbUsbDevicePath"},
                                     {"ComFile", "cmbComFile"}};

// A held value as the text the form's item keys use.
QString heldText(const QJsonObject &held, const QString &key)
{
    // Numbers and strings both become text, so 115200 turns into "115200" and can be compared with
    // a combo's key. A key the settings lack gives an empty string, the same as a stored "".
    const QJsonValue value = held.value(key);
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

// What the form shows of the model and the channel, by settings key: a combo's current item's
// key (none: empty), typed text where a combo takes it, a field's text, a spin box's value.
Map shownChannel(const OpenedDialog &d)
{
    Map shown;
    for (const auto &pair : ComboOfKey) {
        const QComboBox *combo = d.get<QComboBox>(pair[1]);
        const int index = combo->currentIndex();
        // An editable combo may hold text that belongs to no item, or may keep its old index while
        // the text has been changed. In both cases the text counts, not the item's key.
        const bool typed = combo->isEditable() && (index < 0 || combo->currentText() != combo->itemText(index));
        // The item's key is taken rather than its caption: "auto" and not "Автоматически". A combo
        // with no current item has invalid data, which gives an empty string.
        shown[QString::fromLatin1(pair[0])] = typed ? combo->currentText() : combo->currentData().toString();
    }
    shown[QStringLiteral("IPAddress")] = d.get<QLineEdit>("leIPAddress")->text();
    // A spin box has a number at any time, so this entry is never empty. The maps agree only if
    // the handle holds a port number that the box can show.
    shown[QStringLiteral("IPPort")] = QString::number(d.get<QSpinBox>("spinIPPort")->value());
    // The mask's separators alone are no address.
    const QString mac = d.get<QLineEdit>("leMACAddress")->text();
    // An empty masked field still returns its colons. With them removed nothing is left, so it is
    // reported as empty, like the "" held; any digit entered keeps the text as it stands.
    shown[QStringLiteral("MACAddress")] = QString(mac).remove(QLatin1Char(':')).isEmpty() ? QString() : mac;
    return shown;
}

// Takes the same eight keys as shownChannel, but from the handle's settings and not from the form,
// so that one QCOMPARE covers the whole channel and the model.
Map heldChannel(const SimWorld &sim)
{
    const QJsonObject held = heldSettings(sim);
    Map values;
    for (const QString &key : QStringList{"Model", "Port", "BaudRate", "UsbDevicePath", "ComFile", "IPAddress", "IPPort", "MACAddress"})
        values[key] = heldText(held, key);
    return values;
}

// Runs the search in the search window as a user does, picks its one result and takes it with
// "Выбрать"; found gets the settings the window hands back.
ModalDriver::Action searchAndPick(Map *found, ScanTargetsSource targets)
{
    // The action runs later, inside the modal window's event loop. It keeps a copy of targets but
    // only a pointer to found, so the caller's map must live until the window is closed.
    return [found, targets](QWidget *window) {
        auto *search = qobject_cast<ZorvSearchDialog *>(window);
        if (!search) {
            // The window has to be closed on failure too, or the click that opened it would not
            // return. found then stays empty, and the caller's comparison with the expected value
            // fails.
            ModalDriver::reject()(window);
            return;
        }
        // Discovery goes to loopback addresses only.
        search->setScanTargets(targets);
        auto *table = window->findChild<QTableWidget *>(QStringLiteral("twResult"));
        auto *start = window->findChild<QAbstractButton *>(QStringLiteral("pbtnSearch"));
        start->click();
        // The start button being enabled again is taken as the end of the search. qWaitFor tests
        // its condition at once, so this relies on the click having disabled the button before it
        // returns. Exactly one row is demanded because the first row is picked below without
        // looking at what it holds.
        if (!QTest::qWaitFor([start] { return start->isEnabled(); }, 30000) || table->rowCount() != 1) {
            qWarning("the search found %d devices", table->rowCount());
            ModalDriver::reject()(window);
            return;
        }
        // visualItemRect gives viewport coordinates, so the click below goes to the viewport; sent
        // to the table itself it would be off by the headers.
        const QPoint at = table->visualItemRect(table->item(0, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        *found = search->selectedSettings();
        // The settings are copied out above, while the window is still open, and only then is it
        // accepted.
        window->findChild<QAbstractButton *>(QStringLiteral("pbtnOk"))->click();
    };
}

} // namespace

// Qt Test runs a test once for each row of the function with the same name and the _data ending.
// The tests share one order: build the simulated world, put settings into the handle, open the
// dialog, wait for its lists, and only then act on the form.
class TestShownIsWritten : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void searchResultIsWhatIsWritten_data();
    void searchResultIsWhatIsWritten();
    void valueReadIsWhatIsWritten_data();
    void valueReadIsWhatIsWritten();
    void serialRefreshKeepsWhatIsWritten_data();
    void serialRefreshKeepsWhatIsWritten();
    void changingTheChannelClearsTheResult_data();
    void changingTheChannelClearsTheResult();
};

void TestShownIsWritten::cleanup()
{
    // Runs after each row, a failed one included. An action still waiting for a window would
    // otherwise act on a window of the next row.
    ModalDriver::clearActions();
    // The test's locals are destroyed by now, the world and the dialog among them, so a connection
    // still counted here was left open by the row.
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestShownIsWritten::searchResultIsWhatIsWritten_data()
{
    QTest::addColumn<QString>("world");    // %1: the TCP port of the network device
    QTest::addColumn<QString>("settings"); // what the handle holds when the dialog opens
    QTest::addColumn<QString>("plugged");  // the USB list once the dialog has its lists
    QTest::addColumn<QString>("key");      // the channel key the result must set
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("device");   // the name the check then shows

    // Two choices keep the USB row visible, and the path 001/004 differs from the 003/009 of the
    // device that one row plugs in later.
    const QString usbTwo = QString::fromUtf8(R"([{"key": "auto", "description": "Автоматически"},
        {"key": "/dev/bus/usb/001/004", "description": "ЗОРВ-Ф, шина 001, устройство 004"}])");
    // The handle starts on USB with /dev/ttyS1, so the result has to change the channel kind as
    // well as the port. A form that kept its old values could not end at /dev/ttyS0.
    QTest::newRow("serial port")
        << QString::fromUtf8(R"({"lists": {"Port": [{"key": "0", "description": "COM"}, {"key": "1", "description": "USB"}],
                             "UsbDevicePath": [], "ExistedComFiles": [{"key": "/dev/ttyS0", "description": "ttyS0"}]}})")
        << QString::fromUtf8(R"({"Model": 62, "Port": 1, "UsbDevicePath": "", "ComFile": "/dev/ttyS1", "BaudRate": 115200})")
        << QString() << "ComFile" << "/dev/ttyS0" << "ЗОРВ-Ф 01";
    // The form showed the list's first item for a path never chosen, and the check wrote "".
    QTest::newRow("USB found automatically over a path never chosen")
        << QString::fromUtf8(R"({"lists": {"Port": [{"key": "0", "description": "COM"}, {"key": "1", "description": "USB"}],
                             "ExistedComFiles": [], "UsbDevicePath": %1}})").arg(usbTwo)
        << QString::fromUtf8(R"({"Model": 61, "Port": 1, "UsbDevicePath": "", "ComFile": "/dev/ttyS1"})")
        << QString() << "UsbDevicePath" << "auto" << "ЗОРВ-Ф 02";
    // The form has read "auto" and 001/004 when the list is replaced by "auto" and 003/009. The
    // path found is thus one the combo has no item for until the result is taken.
    QTest::newRow("USB device plugged in after the lists were read")
        << QString::fromUtf8(R"({"lists": {"Port": [{"key": "0", "description": "COM"}, {"key": "1", "description": "USB"}],
                             "ExistedComFiles": [], "UsbDevicePath": %1},
                             "devices": [{"model": 62, "name": "ЗОРВ-Ф 02", "channel": {"port": 1, "usbDevicePath": "/dev/bus/usb/003/009"}}]})")
               .arg(usbTwo)
        << QString::fromUtf8(R"({"Model": 61, "Port": 1, "UsbDevicePath": "auto"})")
        << QString::fromUtf8(R"([{"key": "auto", "description": "Автоматически"},
               {"key": "/dev/bus/usb/003/009", "description": "ЗОРВ-Ф, шина 003, устройство 009"}])")
        << "UsbDevicePath" << "/dev/bus/usb/003/009" << "ЗОРВ-Ф 02";
    // One USB choice hides the row; the device found makes two.
    QTest::newRow("USB device plugged in where there was one choice")
        << QString::fromUtf8(R"({"lists": {"Port": [{"key": "0", "description": "COM"}, {"key": "1", "description": "USB"}],
                             "ExistedComFiles": [], "UsbDevicePath": [{"key": "auto", "description": "Автоматически"}]},
                             "devices": [{"model": 62, "name": "ЗОРВ-Ф 02", "channel": {"port": 1, "usbDevicePath": "/dev/bus/usb/003/009"}}]})")
        << QString::fromUtf8(R"({"Model": 61, "Port": 1, "UsbDevicePath": "auto"})")
        << QString::fromUtf8(R"([{"key": "auto", "description": "Автоматически"},
               {"key": "/dev/bus/usb/003/009", "description": "ЗОРВ-Ф, шина 003, устройство 009"}])")
        << "UsbDevicePath" << "/dev/bus/usb/003/009" << "ЗОРВ-Ф 02";
    // The port the form showed for 0 (its least) was not the one written.
    QTest::newRow("TCP/IP over a port the form cannot show")
        << QString::fromUtf8(R"({"lists": {"Port": [{"key": "0", "description": "COM"}, {"key": "2", "description": "TCP/IP"}],
                             "ExistedComFiles": []},
                             "devices": [{"model": 63, "name": "ЗОРВ-Ф 05",
                                          "channel": {"port": 2, "ipAddress": "127.0.0.2", "ipPort": %1}}]})")
        << QString::fromUtf8(R"({"Model": 61, "Port": 0, "IPAddress": "127.0.0.9", "IPPort": 0})")
        << QString() << "IPAddress" << "127.0.0.2" << "ЗОРВ-Ф 05";
}

// Compares four states in turn: what the search gave, what the form shows, what the handle holds
// after the check, and what it holds after ОК. shown is taken once, before the check, and serves
// both later comparisons, so neither step may alter a channel value.
void TestShownIsWritten::searchResultIsWhatIsWritten()
{
    QFETCH(QString, world);
    QFETCH(QString, settings);
    QFETCH(QString, plugged);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, device);
    const bool tcp = key == QLatin1String("IPAddress");
    // Declared outside the branch because the device must go on answering through the search and
    // the check that follows it.
    std::unique_ptr<SearchTest::NetDevice> netDevice;
    ScanTargetsSource targets;
    SearchTest::SilentPort silent;
    if (tcp) {
        // A missing helper program fails the row instead of skipping it.
        QVERIFY2(!SearchTest::netdevicePath().isEmpty(), "zorv10-netdevice is not built next to the tests");
        netDevice = std::make_unique<SearchTest::NetDevice>(SearchTest::NetDevice::Options{});
        QVERIFY(netDevice->isReady());
        const NetworkScanTargets t = SearchTest::loopbackTargets(
            {{QStringLiteral("lo"), {QHostAddress(QStringLiteral("127.0.0.2"))}}},
            QHostAddress(QStringLiteral("127.0.0.3")), netDevice->udpPort());
        // The targets are captured by value, since t ends with this block while the source is
        // called later, from the search.
        targets = [t] { return t; };
        // The device's TCP port is known only once it runs, so it is started before the world is
        // built. The other rows' worlds have no %1 left and skip this.
        world = world.arg(netDevice->tcpPort());
    } else {
        targets = silent.source();
    }
    SimWorld sim(world);
    QVERIFY(setHandleSettings(sim, settings));
    OpenedDialog d(sim);
    // The lists have to be in before the USB list is replaced below. Replaced earlier, the new
    // device would simply be read with the rest, and the row would not test a form whose list is
    // out of date.
    QVERIFY(d.waitForLists());
    if (!plugged.isEmpty())
        zorvsim_set_list_text("UsbDevicePath", plugged.toUtf8().constData());

    Map found;
    // Must be set up before the click: the click opens the modal window and returns only after
    // that window is closed. found is therefore filled when the next statement runs.
    ModalDriver::whenModal(searchAndPick(&found, targets), 40000);
    QTest::mouseClick(d.get<QPushButton>("pbtnPortsWithDvcSearch"), Qt::LeftButton);
    // Catches the case where the search window never appeared, which would otherwise show only as
    // an empty result.
    QVERIFY(ModalDriver::allActionsRun());
    // A missing key reads as an empty string, and the rows expect non-empty values, so a search
    // that was given up fails here.
    QCOMPARE(found.value(key), value);
    if (tcp)
        QCOMPARE(found.value(QStringLiteral("IPPort")), QString::number(netDevice->tcpPort()));

    // The form shows every value the result gave.
    const Map shown = shownChannel(d);
    // Goes through only the keys the search returned; the other values of the form are left to the
    // comparison with the handle.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        QCOMPARE(shown.value(it.key()), it.value());
    const QComboBox *usb = d.get<QComboBox>("cmbUsbDevicePath");
    // The equality works both ways: hidden with exactly one item, visible with none or with
    // several.
    QCOMPARE(usb->isVisible(), usb->count() != 1);

    // The check writes the form and reaches the device found.
    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
    const QString result = d.get<QLineEdit>("leResult")->text();
    // The separator after the name makes the whole name match and not just its beginning.
    QVERIFY2(result.startsWith(device + QStringLiteral(", №")), qPrintable(result));
    QCOMPARE(heldChannel(sim), shown);

    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(heldChannel(sim), shown);
}

// The rows hold values that a list lacks or that were never chosen. A combo that fell back to its
// first item would show one thing while the handle held another.
void TestShownIsWritten::valueReadIsWhatIsWritten_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("combo");     // the combo that shows the value, empty for none
    QTest::addColumn<QString>("comboText"); // what it shows
    QTest::addColumn<QString>("result");    // how the check's result line begins

    const QString noDevice = QString::fromUtf8(R"({"devices": []})");
    QTest::newRow("a USB path never chosen shows no device")
        << noDevice << QString::fromUtf8(R"({"Model": 62, "Port": 1, "UsbDevicePath": ""})")
        << "cmbUsbDevicePath" << "" << "[2] ";
    // The path is in the settings and on the device but not in the world's lists. The form has to
    // show it as it is, and the check then reaches the device through it.
    QTest::newRow("a USB path the list lacks")
        << QString::fromUtf8(R"({"devices": [{"model": 62, "name": "ЗОРВ-Ф 02",
                             "channel": {"port": 1, "usbDevicePath": "/dev/bus/usb/003/009"}}]})")
        << QString::fromUtf8(R"({"Model": 62, "Port": 1, "UsbDevicePath": "/dev/bus/usb/003/009"})")
        << "cmbUsbDevicePath" << "/dev/bus/usb/003/009" << "ЗОРВ-Ф 02, №";
    // Here "auto" alone would hide the USB row. With the held path added there are two items, so
    // the row has to be visible.
    QTest::newRow("a USB path the one-item list lacks")
        << QString::fromUtf8(R"({"lists": {"UsbDevicePath": [{"key": "auto", "description": "Автоматически"}]},
                             "devices": [{"model": 62, "name": "ЗОРВ-Ф 02",
                             "channel": {"port": 1, "usbDevicePath": "/dev/bus/usb/003/009"}}]})")
        << QString::fromUtf8(R"({"Model": 62, "Port": 1, "UsbDevicePath": "/dev/bus/usb/003/009"})")
        << "cmbUsbDevicePath" << "/dev/bus/usb/003/009" << "ЗОРВ-Ф 02, №";
    QTest::newRow("a serial port never chosen where none can be typed")
        << QString::fromUtf8(R"({"os": "Windows", "devices": []})")
        << QString::fromUtf8(R"({"Model": 61, "Port": 0, "ComFile": "", "BaudRate": 57600})")
        << "cmbComFile" << "" << "[3] ";
    // 230400 has to remain both the text and the key of the current item; a nearby speed from the
    // list would be written in its place.
    QTest::newRow("a speed the list lacks")
        << QString() << QString::fromUtf8(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 230400})")
        << "cmbBaudrate" << "230400" << "[2] ";
    // No combo shows this value, so the combo's text is not checked and the address is compared
    // through shownChannel alone.
    QTest::newRow("a MAC address")
        << QString::fromUtf8(R"({"devices": [{"model": 62, "name": "ЗОРВ-Ф 02",
                             "channel": {"port": 3, "macAddress": "A1:B2:C3:D4:E5:F6"}}]})")
        << QString::fromUtf8(R"({"Model": 62, "Port": 3, "MACAddress": "A1:B2:C3:D4:E5:F6"})")
        << QString() << QString() << "ЗОРВ-Ф 02, №";
    QTest::newRow("no MAC address shows none")
        << noDevice << QString::fromUtf8(R"({"Model": 62, "Port": 3, "MACAddress": ""})") << QString() << QString()
        << "[2] ";
}

void TestShownIsWritten::valueReadIsWhatIsWritten()
{
    QFETCH(QString, world);
    QFETCH(QString, settings);
    QFETCH(QString, combo);
    QFETCH(QString, comboText);
    QFETCH(QString, result);
    SimWorld sim(world);
    QVERIFY(setHandleSettings(sim, settings));
    // Read before the dialog exists, so the form is compared with what was put into the handle and
    // not with anything the dialog may have written.
    const Map read = heldChannel(sim);
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    if (!combo.isEmpty())
        QCOMPARE(d.get<QComboBox>(combo.toLatin1().constData())->currentText(), comboText);
    // All eight keys are compared, also those that the row's settings do not mention, so no
    // unrelated field may show a value of its own.
    QCOMPARE(shownChannel(d), read);
    const QComboBox *usb = d.get<QComboBox>("cmbUsbDevicePath");
    QCOMPARE(usb->isVisible(), usb->count() != 1);

    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
    const QString said = d.get<QLineEdit>("leResult")->text();
    QVERIFY2(said.startsWith(result), qPrintable(said));
    // After the check the form is read afresh, so that a value changed by the check on one side
    // only is noticed.
    QCOMPARE(heldChannel(sim), shownChannel(d));
}

void TestShownIsWritten::serialRefreshKeepsWhatIsWritten_data()
{
    QTest::addColumn<QString>("comFile");
    QTest::addColumn<QString>("shownText"); // what cmbComFile shows after the refresh

    QTest::newRow("a port never chosen stays none") << QString() << QString();
    // COM3 is gone from the new list, yet it is the held value. Moving to COM1 would make ОК write
    // a port that the user never chose.
    QTest::newRow("a port unplugged stays an item") << QStringLiteral("COM3") << QStringLiteral("COM3");
    QTest::newRow("a port still plugged in") << QStringLiteral("COM1") << QStringLiteral("COM1");
}

void TestShownIsWritten::serialRefreshKeepsWhatIsWritten()
{
    QFETCH(QString, comFile);
    QFETCH(QString, shownText);
    // Names cannot be typed on this system.
    SimWorld sim(QStringLiteral(R"({"os": "Windows", "lists": {"ComFile": [
        {"key": "COM1", "description": "COM1"}, {"key": "COM3", "description": "COM3"}]}})"));
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "%1"})").arg(comFile)));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    // COM3 goes, COM2 comes.
    zorvsim_set_list_text("ComFile", R"([{"key": "COM1", "description": "COM1"}, {"key": "COM2", "description": "COM2"}])");
    // Calls the slot by name, as if the watcher had reported a change. A renamed slot would still
    // compile, and the call would only fail at run time.
    QMetaObject::invokeMethod(d.dialog, "onSerialDeviceWatcherChanged");
    // The new list is read through the executor, so the combo is looked at only once that work is
    // done.
    PressQueue::waitForHandle(d.executor);
    // COM2 is only in the new list, so its presence proves that the refresh reached the combo.
    // Without this the text check would also pass on the old list.
    QVERIFY(itemTexts(d.get<QComboBox>("cmbComFile")).contains(QStringLiteral("COM2")));
    QCOMPARE(d.get<QComboBox>("cmbComFile")->currentText(), shownText);

    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    // The handle must hold the port it had at opening, the empty one included, although the list
    // has changed in between.
    QCOMPARE(heldText(heldSettings(sim), QStringLiteral("ComFile")), comFile);
    QCOMPARE(shownChannel(d).value(QStringLiteral("ComFile")), comFile);
}

void TestShownIsWritten::changingTheChannelClearsTheResult_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key"); // pressed in the field; 0 types "1"
    QTest::addColumn<bool>("cleared");

    // The starting values must leave each key somewhere to go: Up on /dev/ttyS1 needs an item
    // above it, Down on 9600 one below. Otherwise the field stays as it is and the test fails.
    const QString serial = QString::fromUtf8(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS1", "BaudRate": 9600})");
    QTest::newRow("model") << serial << "cmbModel" << int(Qt::Key_Down) << true;
    QTest::newRow("channel kind") << serial << "cmbPort" << int(Qt::Key_Down) << true;
    QTest::newRow("serial port chosen") << serial << "cmbComFile" << int(Qt::Key_Up) << true;
    QTest::newRow("serial port typed") << serial << "cmbComFile" << 0 << true;
    QTest::newRow("speed") << serial << "cmbBaudrate" << int(Qt::Key_Down) << true;
    QTest::newRow("USB device") << QString::fromUtf8(R"({"Model": 62, "Port": 1, "UsbDevicePath": "/dev/bus/usb/001/004"})")
                                << "cmbUsbDevicePath" << int(Qt::Key_Down) << true;
    const QString tcp = QString::fromUtf8(R"({"Model": 63, "Port": 2, "IPAddress": "127.0.0.1", "IPPort": 9})");
    QTest::newRow("IP address") << tcp << "leIPAddress" << 0 << true;
    QTest::newRow("IP port") << tcp << "spinIPPort" << int(Qt::Key_Up) << true;
    QTest::newRow("MAC address") << QString::fromUtf8(R"({"Model": 62, "Port": 3, "MACAddress": "A1:B2:C3:D4:E5:F6"})")
                                 << "leMACAddress" << 0 << true;
    // This row and the next are the opposite case: they edit fields outside the model and the
    // channel, so the result line has to stay word for word.
    QTest::newRow("a field of no channel keeps it") << serial << "leScriptsPath" << 0 << false;
    QTest::newRow("the time-out keeps it") << serial << "spinRemoteConnectionTimeout" << int(Qt::Key_Up) << false;
}

void TestShownIsWritten::changingTheChannelClearsTheResult()
{
    QFETCH(QString, settings);
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(bool, cleared);
    // With no devices the check fails and leaves a message starting with "[", which gives each row
    // a result line to lose or keep.
    SimWorld sim(QString::fromUtf8(R"({"devices": []})"));
    QVERIFY(setHandleSettings(sim, settings));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *result = d.get<QLineEdit>("leResult");
    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
    const QString said = result->text();
    // An empty line here would let the rows that expect clearing pass without anything being
    // cleared.
    QVERIFY2(said.startsWith(QStringLiteral("[")), qPrintable(said));

    QWidget *widget = d.get<QWidget>(field.toLatin1().constData());
    // A disabled field takes no keys, so a row whose settings do not enable its field stops here
    // with a clear cause.
    QVERIFY(widget->isEnabled());
    d.dialog->activateWindow();
    widget->setFocus();
    // QMap gives its values in key order, so the joined texts from before and after the key press
    // can be compared directly.
    const QString before = shownChannel(d).values().join(QLatin1Char('|'));
    // For a line edit the cursor goes to the start first; a combo is no QLineEdit, so the cast
    // gives null and the digit is typed where its cursor stands. With the MAC address
    // A1:B2:C3:D4:E5:F6 the typed digit gives 11:B2:C3:D4:E5:F6.
    if (key == 0) {
        // A MAC field takes the typed digit over its first position.
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            line->home(false);
        QTest::keyClicks(widget, QStringLiteral("1"));
    } else {
        QTest::keyClick(widget, Qt::Key(key));
    }
    // Makes sure the press had an effect, so that a cleared line follows from a real change. The
    // rows that keep the line are not checked, since their fields are not part of shownChannel.
    if (cleared)
        QVERIFY(shownChannel(d).values().join(QLatin1Char('|')) != before); // the key changed the field
    QCOMPARE(result->text(), cleared ? QString() : said);
}

// The class is declared in this source file, so its generated moc code has to be included after
// it, or the slots could not be found and linked.
QTEST_MAIN(TestShownIsWritten)
#include "tst_shown_is_written.moc"
