// The properties form and a settings record, both ways: what the handle holds is shown, and
// "ОК" writes back what the form shows.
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

} // namespace

class TestBinding : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void okWritesBackWhatWasShown_data();
    void okWritesBackWhatWasShown();
    void showsEveryField();
    void collectsWhatTheUserChanged();
};

void TestBinding::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestBinding::okWritesBackWhatWasShown_data()
{
    QTest::addColumn<QString>("given");    // changes to the full record put into the handle
    QTest::addColumn<QString>("world");    // world loaded after that, before the dialog opens
    QTest::addColumn<QString>("expected"); // changes to the full record expected back

    // The serial frame has no widget: whatever was loaded, 8, 0 and 0 go back.
    const QString frame = QStringLiteral(R"("Bits": 8, "StopBits": 0, "Parity": 0)");
    QTest::newRow("every field set") << QString() << QString() << QStringLiteral("{%1}").arg(frame);
    QTest::newRow("empty MAC address shows and collects as zeros")
        << QStringLiteral(R"({"MACAddress": ""})") << QString()
        << QStringLiteral(R"({%1, "MACAddress": "00:00:00:00:00:00"})").arg(frame);
    QTest::newRow("a model no item carries keeps the current item")
        << QStringLiteral(R"({"Model": 61})")
        << QStringLiteral(R"({"lists": {"Model": [{"key": "500", "description": "Автоопределение"},
                                                  {"key": "63", "description": "ЗОРВ-Ф 05"}]}})")
        << QStringLiteral(R"({%1, "Model": 500})").arg(frame);
    QTest::newRow("time-out above 60000 and IP port 0 come back in range")
        << QStringLiteral(R"({"RemoteServerConnectionTimeout": 70000, "IPPort": 0})") << QString()
        << QStringLiteral(R"({%1, "RemoteServerConnectionTimeout": 60000, "IPPort": 1})").arg(frame);
    QTest::newRow("a whole day of discrepancy is no time: the edit keeps 15 minutes")
        << QStringLiteral(R"({"AutoTimeSyncTime": 1440})") << QString()
        << QStringLiteral(R"({%1, "AutoTimeSyncTime": 15})").arg(frame);
    QTest::newRow("a serial device not listed is typed text on linux")
        << QStringLiteral(R"({"ComFile": "/dev/ttyACM7"})") << QString()
        << QStringLiteral(R"({%1, "ComFile": "/dev/ttyACM7"})").arg(frame);
    QTest::newRow("a serial device not listed falls to the first item elsewhere")
        << QStringLiteral(R"({"ComFile": "COM9"})") << QStringLiteral(R"({"os": "Windows"})")
        << QStringLiteral(R"({%1, "ComFile": "/dev/ttyS0"})").arg(frame);
}

void TestBinding::okWritesBackWhatWasShown()
{
    QFETCH(QString, given);
    QFETCH(QString, world);
    QFETCH(QString, expected);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, text(patched(fullRecord(), given))));
    if (!world.isEmpty())
        QCOMPARE(zorvsim_load_world(world.toUtf8().constData()), 0);

    OpenedDialog opened(sim);
    QVERIFY(opened.waitForLists());
    QTest::mouseClick(opened.get<QPushButton>("pbtnOk"), Qt::LeftButton);

    QCOMPARE(opened.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!opened.dialog->isVisible());
    QCOMPARE(heldSettings(sim), patched(fullRecord(), expected));
}

void TestBinding::showsEveryField()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, text(fullRecord())));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    QCOMPARE(d.get<QLineEdit>("leRemoteAddr")->text(), QString());
    QCOMPARE(d.get<QSpinBox>("spinRemoteConnectionTimeout")->value(), 2500);
    QCOMPARE(d.get<QComboBox>("cmbModel")->currentText(), QStringLiteral("ЗОРВ-Ф 02"));
    QCOMPARE(d.get<QComboBox>("cmbBaudrate")->currentText(), QStringLiteral("38400"));
    QCOMPARE(d.get<QComboBox>("cmbComFile")->currentText(), QStringLiteral("ttyUSB0"));
    QCOMPARE(d.get<QComboBox>("cmbPort")->currentText(), QStringLiteral("COM-порт"));
    QCOMPARE(d.get<QComboBox>("cmbUsbDevicePath")->currentData().toString(), QStringLiteral("/dev/bus/usb/002/007"));
    QCOMPARE(d.get<QComboBox>("cmbOfdChannel")->currentText(), QStringLiteral("Wi-Fi"));
    QCOMPARE(d.get<QLineEdit>("leAccessPassword")->text(), QStringLiteral("0"));
    QCOMPARE(d.get<QLineEdit>("leUserPassword")->text(), QStringLiteral("30"));
    QCOMPARE(d.get<QLineEdit>("leIPAddress")->text(), QStringLiteral("192.0.2.77"));
    QCOMPARE(d.get<QSpinBox>("spinIPPort")->value(), 7777);
    QCOMPARE(d.get<QLineEdit>("leMACAddress")->text(), QStringLiteral("A1:B2:C3:D4:E5:F6"));
    QCOMPARE(d.get<QLineEdit>("leScriptsPath")->text(), QStringLiteral("/opt/kassa/scripts"));
    QVERIFY(d.get<QCheckBox>("cbUseDocumentsJournal")->isChecked());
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
    QCOMPARE(d.get<QTimeEdit>("teAutoTimeSync")->time(), QTime(2, 15));
    QCOMPARE(d.get<QTimeEdit>("teAutoTimeSync")->text(), QStringLiteral("2 ч. 15 мин."));
    QCOMPARE(d.get<QComboBox>("cmbMergeReceiptItems")->currentData().toString(), QStringLiteral("1"));
    QCOMPARE(d.get<QComboBox>("cmbTimeZone")->currentText(), QStringLiteral("МСК+5 (Иркутск)"));
    QVERIFY(d.get<QCheckBox>("cbUseCommodityNameForAdvance")->isChecked());
}

void TestBinding::collectsWhatTheUserChanged()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, text(fullRecord())));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    auto *timeZone = d.get<QComboBox>("cmbTimeZone");
    timeZone->setCurrentIndex(timeZone->findData(QStringLiteral("10")));
    d.get<QTimeEdit>("teAutoTimeSync")->setTime(QTime(1, 5));
    d.get<QCheckBox>("cbUseDocumentsJournal")->setChecked(false);
    auto *port = d.get<QComboBox>("cmbPort");
    port->setCurrentIndex(port->findData(QStringLiteral("2")));
    d.get<QLineEdit>("leIPAddress")->setText(QStringLiteral("127.0.0.1"));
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
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")).size(), 1);
}

QTEST_MAIN(TestBinding)
#include "tst_binding.moc"
