// The properties form and a settings record, both ways: what the handle holds is shown, "ОК"
// untouched writes back what was read, and "ОК" after edits writes the fields changed.
#include "SettingsDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>

using namespace SettingsDialogTest;

namespace {

// A record with every field away from its default.
QJsonObject fullRecord()
{
    // The tests rely on particular values here: 135 minutes is shown as 2:15, and the serial frame
    // 7, 2, 1 has to survive a save without being on the form. A typing error in the JSON would
    // yield an empty object, not a compile error.
    return QJsonDocument::fromJson(R"({
        "RemoteServerAddr": "",
        "RemoteServerConnectionTimeout": 2500,
        "Model": 62,
        "Port": 0,
        "ComFile": "/dev/ttyUSB0",
        "UsbDevicePath": "/dev/bus/usb/002/007",
        "BaudRate": 38400,
        "Bits": 7,
        "StopBits": 2,
        "Parity": 1,
        "UserPassword": "30",
        "AccessPassword": "0",
        "IPAddress": "192.0.2.77",
        "IPPort": 7777,
        "MACAddress": "A1:B2:C3:D4:E5:F6",
        "OfdChannel": 2,
        "ScriptsPath": "/opt/kassa/scripts",
        "UseDocumentsJournal": true,
        "DocumentsJournalPath": "/var/lib/kassa/docs.db",
        "AutoReconnect": false,
        "InvertCashDrawerStatus": true,
        "ValidateMarksWithFnmOnly": true,
        "AutoMeasurementUnit": true,
        "SilentReboot": 2,
        "AutoTimeSync": true,
        "AutoTimeSyncTime": 135,
        "MergeReceiptItems": 1,
        "TimeZone": 7,
        "UseCommodityNameForAdvance": true
    })").object();
}

// The record is taken by value, so the caller's copy stays untouched. insert() replaces a key that
// exists and adds one that doesn't: {"BaudRate": 230400} overwrites 38400, while NewerFlag becomes
// a new key. Nothing is ever removed, and nested objects are replaced whole, not merged.
QJsonObject patched(QJsonObject record, const QString &patch)
{
    const QJsonObject changes = QJsonDocument::fromJson(patch.toUtf8()).object();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The full record with the given changes in the handle (keys of a newer driver core kept), then
// the world loaded over it.
bool holdRecord(const SimWorld &sim, const QString &given, const QString &world)
{
    // Switched on before the record goes in; otherwise keys such as NewerFlag might not reach the
    // handle, and the test would have nothing to preserve.
    zorvsim_keep_unknown_settings(1);
    if (!setHandleSettings(sim, text(patched(fullRecord(), given))))
        return false;
    // Loaded last, so that the record is already held when the world changes, for instance to
    // another operating system. A row without a world counts as success.
    return world.isEmpty() || zorvsim_load_world(world.toUtf8().constData()) == 0;
}

} // namespace

// The tests compare whole JSON objects wherever they can, so a lost key, an extra key or a number
// turned into text fails just as a wrong value does.
class TestBinding : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void okUntouchedWritesBackWhatWasRead_data();
    void okUntouchedWritesBackWhatWasRead();
    void showsEveryField();
    void valueTheListLacksIsShownAsItIs_data();
    void valueTheListLacksIsShownAsItIs();
    void collectsWhatTheUserChanged();
};

// Runs after every row, also a failed one. OpenedDialog has deleted its dialog by then, so any
// window still listed was left behind by something else.
void TestBinding::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestBinding::okUntouchedWritesBackWhatWasRead_data()
{
    QTest::addColumn<QString>("given"); // changes to the full record put into the handle
    QTest::addColumn<QString>("world"); // world loaded after that, before the dialog opens

    // The full record already has a serial frame of its own (7, 2, 1), which has no widget.
    QTest::newRow("every field set") << QString() << QString();
    QTest::newRow("empty MAC address") << QStringLiteral(R"({"MACAddress": ""})") << QString();
    QTest::newRow("empty USB device path") << QStringLiteral(R"({"UsbDevicePath": ""})") << QString();
    // The list has no such speed, so the form must neither fall back to another item nor write
    // that item's speed.
    QTest::newRow("a speed no item carries") << QStringLiteral(R"({"BaudRate": 230400})") << QString();
    // A spin box clamps what it is given to its maximum, so writing back the number it shows would
    // quietly lower 90000.
    QTest::newRow("a time-out above the spin box's maximum")
        << QStringLiteral(R"({"RemoteServerConnectionTimeout": 90000})") << QString();
    QTest::newRow("IP port 0") << QStringLiteral(R"({"IPPort": 0})") << QString();
    // 1500 minutes are 25 hours, more than a QTime can hold, as it ends at 23:59. The number has
    // to come from the record that was read, not from the widget.
    QTest::newRow("a day or more of discrepancy") << QStringLiteral(R"({"AutoTimeSyncTime": 1500})") << QString();
    QTest::newRow("a serial device not listed is typed text on linux")
        << QStringLiteral(R"({"ComFile": "/dev/ttyACM7"})") << QString();
    // The Windows world offers no free typing in this combo box, so the unlisted name must be kept
    // in another way than in the row above.
    QTest::newRow("a serial device not listed where none can be typed")
        << QStringLiteral(R"({"ComFile": "COM9"})") << QStringLiteral(R"({"os": "Windows"})");
    // A list with mixed types, non-Latin text and a nested null show that unknown values pass
    // through unchanged, whatever their type.
    QTest::newRow("keys of a newer driver core")
        << QStringLiteral(R"({"NewerFlag": true, "NewerList": [1, "два"], "NewerObject": {"a": null}})") << QString();
    // Keeping one odd value must not depend on the other fields being ordinary, so several are
    // combined here.
    QTest::newRow("every odd value at once")
        << QStringLiteral(R"({"MACAddress": "", "UsbDevicePath": "", "BaudRate": 230400,
                              "RemoteServerConnectionTimeout": 90000, "AutoTimeSyncTime": 1500,
                              "NewerFlag": false, "NewerText": "x"})")
        << QString();
}

void TestBinding::okUntouchedWritesBackWhatWasRead()
{
    QFETCH(QString, given);
    QFETCH(QString, world);
    SimWorld sim;
    QVERIFY(holdRecord(sim, given, world));
    const QJsonObject before = heldSettings(sim);
    // Shows that the driver core stored the record exactly as given. Any difference found after
    // the button press is then the dialog's doing.
    QCOMPARE(before, patched(fullRecord(), given));

    OpenedDialog opened(sim);
    // Needed for the test to mean anything: pressed before the lists arrive, the button leaves the
    // settings alone without the form being involved.
    QVERIFY(opened.waitForLists());
    QTest::mouseClick(opened.get<QPushButton>("pbtnOk"), Qt::LeftButton);

    QCOMPARE(opened.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!opened.dialog->isVisible());
    QCOMPARE(heldSettings(sim), before);
    // Written styled: keys sorted, three-space indentation, every line ending in "\r\n".
    const QStringList writes = sim.calls(QStringLiteral("libzorv_set_settings"));
    // One write in all, so neither opening the dialog nor filling the form may write on its own.
    QCOMPARE(writes.size(), 1);
    // The trace shows the argument with its line breaks and quotes escaped, and the raw string
    // matches those backslashes literally. The two keys also prove the sorting: "AccessPassword"
    // comes before "AutoMeasurementUnit" because c precedes u.
    QVERIFY2(writes[0].contains(QStringLiteral(R"(libzorv_set_settings("{\r\n   \"AccessPassword\" : \"0\",\r\n   \"AutoMeasurementUnit\" : true,\r\n)")),
             qPrintable(writes[0]));
    // Each escaped \r\n contains one \n, so the counts are equal only if no line ends in a bare
    // \n.
    QCOMPARE(writes[0].count(QStringLiteral("\\n")), writes[0].count(QStringLiteral("\\r\\n")));
}

void TestBinding::showsEveryField()
{
    SimWorld sim;
    // The plain record is enough here, with no unknown keys and no other world. The checks below
    // compare against the literal values in fullRecord(), so a change there has to be repeated
    // here.
    QVERIFY(setHandleSettings(sim, text(fullRecord())));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    QCOMPARE(d.get<QLineEdit>("leRemoteAddr")->text(), QString());
    QCOMPARE(d.get<QSpinBox>("spinRemoteConnectionTimeout")->value(), 2500);
    QCOMPARE(d.get<QComboBox>("cmbModel")->currentText(), QStringLiteral("ЗОРВ-Ф 02"));
    QCOMPARE(d.get<QComboBox>("cmbBaudrate")->currentText(), QStringLiteral("38400"));
    // The list shows the short name, although the record holds the full path /dev/ttyUSB0.
    QCOMPARE(d.get<QComboBox>("cmbComFile")->currentText(), QStringLiteral("ttyUSB0"));
    QCOMPARE(d.get<QComboBox>("cmbPort")->currentText(), QStringLiteral("COM-порт"));
    // Compared by item data rather than by text, because the data is the value that gets stored.
    QCOMPARE(d.get<QComboBox>("cmbUsbDevicePath")->currentData().toString(), QStringLiteral("/dev/bus/usb/002/007"));
    QCOMPARE(d.get<QComboBox>("cmbOfdChannel")->currentText(), QStringLiteral("Wi-Fi"));
    QCOMPARE(d.get<QLineEdit>("leAccessPassword")->text(), QStringLiteral("0"));
    QCOMPARE(d.get<QLineEdit>("leUserPassword")->text(), QStringLiteral("30"));
    QCOMPARE(d.get<QLineEdit>("leIPAddress")->text(), QStringLiteral("192.0.2.77"));
    QCOMPARE(d.get<QSpinBox>("spinIPPort")->value(), 7777);
    QCOMPARE(d.get<QLineEdit>("leMACAddress")->text(), QStringLiteral("A1:B2:C3:D4:E5:F6"));
    QCOMPARE(d.get<QLineEdit>("leScriptsPath")->text(), QStringLiteral("/opt/kassa/scripts"));
    QVERIFY(d.get<QCheckBox>("cbUseDocumentsJournal")->isChecked());
    // The path field and its button depend on the check box above, so filling the form must enable
    // them too, not just a user's click.
    QVERIFY(d.get<QLineEdit>("leDocumentsJournalPath")->isEnabled());
    QVERIFY(d.get<QToolButton>("btnDocJournalPathOpenDialog")->isEnabled());
    QCOMPARE(d.get<QLineEdit>("leDocumentsJournalPath")->text(), QStringLiteral("/var/lib/kassa/docs.db"));
    QVERIFY(!d.get<QCheckBox>("cbAutoReconnect")->isChecked());
    QVERIFY(d.get<QCheckBox>("cbInvertCashDrawerStatus")->isChecked());
    QVERIFY(d.get<QCheckBox>("cbValidateMarksWithFnmOnly")->isChecked());
    QVERIFY(d.get<QCheckBox>("cbAutoMeasurementUnit")->isChecked());
    QCOMPARE(d.get<QComboBox>("cmbSilentReboot")->currentData().toString(), QStringLiteral("2"));
    QVERIFY(d.get<QCheckBox>("cbAutoTimeSync")->isChecked());
    QVERIFY(d.get<QTimeEdit>("teAutoTimeSync")->isEnabled());
    // 135 minutes divide into 2 hours and 15 minutes.
    QCOMPARE(d.get<QTimeEdit>("teAutoTimeSync")->time(), QTime(2, 15));
    QCOMPARE(d.get<QTimeEdit>("teAutoTimeSync")->text(), QStringLiteral("2 ч. 15 мин."));
    QCOMPARE(d.get<QComboBox>("cmbMergeReceiptItems")->currentData().toString(), QStringLiteral("1"));
    // The stored number isn't the offset from Moscow: 7 is shown as МСК+5.
    QCOMPARE(d.get<QComboBox>("cmbTimeZone")->currentText(), QStringLiteral("МСК+5 (Иркутск)"));
    QVERIFY(d.get<QCheckBox>("cbUseCommodityNameForAdvance")->isChecked());
}

void TestBinding::valueTheListLacksIsShownAsItIs_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("world");
    // The object name of the combo box to look at, so that one test body serves all three fields.
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("value");
    QTest::newRow("a speed") << QStringLiteral(R"({"BaudRate": 230400})") << QString() << QStringLiteral("cmbBaudrate")
                             << QStringLiteral("230400");
    // No real zone has this number, yet it must be shown as it is and not replaced by a neighbour
    // or a blank.
    QTest::newRow("a time zone") << QStringLiteral(R"({"TimeZone": 42})") << QString()
                                 << QStringLiteral("cmbTimeZone") << QStringLiteral("42");
    QTest::newRow("a serial device where none can be typed")
        << QStringLiteral(R"({"ComFile": "COM9"})") << QStringLiteral(R"({"os": "Windows"})")
        << QStringLiteral("cmbComFile") << QStringLiteral("COM9");
}

// What the form shows is what ОК writes: a value the list lacks is an item of its own, chosen.
void TestBinding::valueTheListLacksIsShownAsItIs()
{
    QFETCH(QString, given);
    QFETCH(QString, world);
    QFETCH(QString, combo);
    QFETCH(QString, value);
    SimWorld sim;
    QVERIFY(holdRecord(sim, given, world));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    auto *box = d.get<QComboBox>(qPrintable(combo));
    // The index of the last item. findData() returns the first match, so comparing it with this
    // index also proves that the value isn't listed earlier.
    const int listed = box->count() - 1;
    QCOMPARE(box->currentText(), value);
    // Text and data are the same because the list offers no friendlier name for an unknown value.
    QCOMPARE(box->currentData().toString(), value);
    QCOMPARE(box->findData(value), listed); // after the driver core's items
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    // Item data is text, but the record must get the number back: a string "42" in place of 42
    // would make the objects differ.
    QCOMPARE(heldSettings(sim), patched(fullRecord(), given));
}

void TestBinding::collectsWhatTheUserChanged()
{
    SimWorld sim;
    // Values the form cannot show: those of the fields changed go, the others stay.
    QVERIFY(setHandleSettings(sim, text(patched(fullRecord(), QStringLiteral(R"({"AutoTimeSyncTime": 1500,
        "BaudRate": 230400, "MACAddress": "", "RemoteServerConnectionTimeout": 90000})")))));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    auto *timeZone = d.get<QComboBox>("cmbTimeZone");
    // Chosen by data, not by position, so the test doesn't depend on the order of the list. A
    // missing item would give index -1 and clear the choice, which the TimeZone check below would
    // reveal.
    timeZone->setCurrentIndex(timeZone->findData(QStringLiteral("10")));
    // 1 hour and 5 minutes must be stored as 65, replacing the 1500 that the widget couldn't show.
    d.get<QTimeEdit>("teAutoTimeSync")->setTime(QTime(1, 5));
    d.get<QCheckBox>("cbUseDocumentsJournal")->setChecked(false);
    auto *port = d.get<QComboBox>("cmbPort");
    port->setCurrentIndex(port->findData(QStringLiteral("2")));
    d.get<QLineEdit>("leIPAddress")->setText(QStringLiteral("127.0.0.1"));
    d.get<QLineEdit>("leMACAddress")->setText(QStringLiteral("0A:1B:2C:3D:4E:5F"));
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);

    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    const QJsonObject held = heldSettings(sim);
    QCOMPARE(held.value(QStringLiteral("TimeZone")).toInt(), 10);
    QCOMPARE(held.value(QStringLiteral("AutoTimeSyncTime")).toInt(), 65);
    QCOMPARE(held.value(QStringLiteral("UseDocumentsJournal")).toBool(), false);
    // The path stays as it was: unticking the box only disables the field.
    QCOMPARE(held.value(QStringLiteral("DocumentsJournalPath")).toString(), QStringLiteral("/var/lib/kassa/docs.db"));
    QCOMPARE(held.value(QStringLiteral("Port")).toInt(), 2);
    QCOMPARE(held.value(QStringLiteral("IPAddress")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(held.value(QStringLiteral("MACAddress")).toString(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
    // This and the time-out were out of the widgets' reach and weren't edited, so the values read
    // at opening must win over what the widgets hold.
    QCOMPARE(held.value(QStringLiteral("BaudRate")).toInt(), 230400);
    QCOMPARE(held.value(QStringLiteral("RemoteServerConnectionTimeout")).toInt(), 90000);
    // The form has no widget for this key; it survives only if the save starts from the record
    // that was read.
    QCOMPARE(held.value(QStringLiteral("Bits")).toInt(), 7);
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")).size(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBinding)
#include "tst_binding.moc"
