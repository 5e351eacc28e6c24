// "Проверка связи": writes the form, connects, shows the device's identity, opens the cash
// drawer, warns about another model, and always leaves the connection closed.
#include "SettingsDialogTest.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>

using namespace SettingsDialogTest;

namespace {

// Port, speed and model agree with the device that device() describes, so a check with these
// settings gets through. The failure rows change one of these values at a time.
const QString onTtyS0 = QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600})");

// The extra members are appended after the defaults, so overriding one makes its name appear twice
// in the object, as with "drawer": false. The tests need the later value to win. An empty string
// adds nothing, not even the comma.
QString device(const QString &members)
{
    return QStringLiteral(R"({"model": 61, "name": "ЗОРВ-Ф 01", "serial": "0001234567", "version": "3.0.12",
                             "fiscal": true, "blocked": false, "drawer": true,
                             "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600}%1})")
        .arg(members.isEmpty() ? QString() : QStringLiteral(", ") + members);
}

// The second text lands right after the closing bracket of "devices", so it must bring its own
// leading comma, as in , "anyModels": [500, 99999, 62].
QString worldWith(const QString &deviceMembers, const QString &more = QString())
{
    // Both values go into one arg() call, which replaces the markers in a single pass, so a
    // percent sign inside the device text is not taken for a marker.
    return QStringLiteral(R"({"devices": [%1]%2})").arg(device(deviceMembers), more);
}

// Cash drawer openings over all local devices.
int drawerOpenings()
{
    // The simulator's present state is read back as JSON. A device without a "drawerOpenings"
    // member counts as 0, because toInt() falls back to that.
    const QJsonObject world = QJsonDocument::fromJson(SimWorld::world().toUtf8()).object();
    int openings = 0;
    for (const QJsonValue &device : world.value(QStringLiteral("devices")).toArray())
        openings += device.toObject().value(QStringLiteral("drawerOpenings")).toInt();
    return openings;
}

} // namespace

class TestConnectionCheck : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void showsTheDeviceIdentity_data();
    void showsTheDeviceIdentity();
    void warnsAboutAnotherModel_data();
    void warnsAboutAnotherModel();
    void failureIsShownAndTheConnectionClosed_data();
    void failureIsShownAndTheConnectionClosed();
};

// By now the test's dialog and SimWorld are destroyed, so a connection still counted as open here
// was left behind by the sequence under test.
void TestConnectionCheck::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestConnectionCheck::showsTheDeviceIdentity_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("openings");
    QTest::newRow("fiscal device on a serial port")
        << QString() << onTtyS0 << QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.") << 1;
    QTest::newRow("non-fiscal device on USB")
        << QString() << QStringLiteral(R"({"Model": 62, "Port": 1, "UsbDevicePath": "auto"})")
        << QStringLiteral("ЗОРВ-Ф 02, №0002345678, версия: 3.1.4, НЕФИСК.") << 1;
    // The expected text is the same as for a working drawer; only the number of openings drops
    // from 1 to 0.
    QTest::newRow("a drawer that refuses does not fail the check")
        << worldWith(QStringLiteral(R"("drawer": false)")) << onTtyS0
        << QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК.") << 0;
    // The name is 130 characters long, 10 of them before the filler, so that the end of the text
    // would be in view if the cursor were left there.
    const QString longName = QStringLiteral("ЗОРВ-Ф 01 ") + QString(120, QLatin1Char('X'));
    QTest::newRow("a long text shows its beginning")
        << worldWith(QStringLiteral(R"("name": "%1")").arg(longName)) << onTtyS0
        << QStringLiteral("%1, №0001234567, версия: 3.0.12, ФИСК.").arg(longName) << 1;
}

void TestConnectionCheck::showsTheDeviceIdentity()
{
    QFETCH(QString, world);
    QFETCH(QString, settings);
    QFETCH(QString, shown);
    QFETCH(int, openings);
    SimWorld sim(world);
    QVERIFY(setHandleSettings(sim, settings));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    ShownBoxes boxes;
    auto *result = d.get<QLineEdit>("leResult");
    // Old text is planted so that a check which never writes its result cannot pass.
    result->setText(QStringLiteral("left over from before"));

    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);

    QCOMPARE(result->text(), shown);
    // QLineEdit::setText() leaves the cursor at the end and scrolls there. Position 0 means the
    // form moved it back, so the name at the start is what the user sees.
    QCOMPARE(result->cursorPosition(), 0);
    QCOMPARE(boxes.titles, QStringList()); // the chosen model is the one found
    QCOMPARE(drawerOpenings(), openings);
    // The form was written before connecting; the connection was opened and closed again.
    const QStringList calls = sim.calls();
    // Gives the position of the first call of a function, or -1. The opening parenthesis is part
    // of the search because "libzorv_open" alone would also match "libzorv_open_drawer".
    const auto indexOf = [&](const char *function) {
        for (int i = 0; i < calls.size(); ++i) {
            if (calls[i].contains(QLatin1String(function) + QLatin1Char('(')))
                return i;
        }
        return -1;
    };
    // This must come first: a missing call gives -1, which would satisfy the next comparison. Once
    // this index is known to be 0 or more, each later comparison also proves that its right-hand
    // call was made.
    QVERIFY(indexOf("libzorv_set_settings") >= 0);
    QVERIFY(indexOf("libzorv_set_settings") < indexOf("libzorv_open"));
    QVERIFY(indexOf("libzorv_open") < indexOf("libzorv_query_data"));
    QVERIFY(indexOf("libzorv_query_data") < indexOf("libzorv_open_drawer"));
    QVERIFY(indexOf("libzorv_open_drawer") < indexOf("libzorv_close"));
    QVERIFY(d.dialog->isVisible());
}

void TestConnectionCheck::warnsAboutAnotherModel_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("warning");
    // Model 62 reaches any device in this world, so the check gets through to model 61.
    QTest::newRow("the model found") << QStringLiteral("61") << false;
    QTest::newRow("another model") << QStringLiteral("62") << true;
    // Model 61 answers here as well, so these two rows differ from the found model and still must
    // not warn.
    QTest::newRow("500 is exempt") << QStringLiteral("500") << false;
    QTest::newRow("99999 is exempt") << QStringLiteral("99999") << false;
}

void TestConnectionCheck::warnsAboutAnotherModel()
{
    QFETCH(QString, chosen);
    QFETCH(bool, warning);
    SimWorld sim(worldWith(QString(), QStringLiteral(R"(, "anyModels": [500, 99999, 62])")));
    QVERIFY(setHandleSettings(sim, onTtyS0));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *model = d.get<QComboBox>("cmbModel");
    // The index can only be found once the lists have filled the combo box, so this follows
    // waitForLists(). The handle itself still holds model 61; the check has to use what the form
    // shows.
    model->setCurrentIndex(model->findData(chosen));

    ModalDriver::SeenBox seen;
    // The reaction is set before the click because a modal box blocks inside it. When no box
    // comes, seen stays empty, which the else branch below checks, and cleanup() removes the
    // unused action.
    ModalDriver::whenModal(ModalDriver::recordAndClick(&seen, QStringLiteral("OK")), 2000);
    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);

    QCOMPARE(d.get<QLineEdit>("leResult")->text(), QStringLiteral("ЗОРВ-Ф 01, №0001234567, версия: 3.0.12, ФИСК."));
    if (warning) {
        QCOMPARE(seen.title, QStringLiteral("Внимание!"));
        QCOMPARE(seen.text,
                 QStringLiteral("Выбранная модель отличается от определенной. Пожалуйста, проверьте настройки."));
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    } else {
        QCOMPARE(seen.title, QString());
    }
    // The warning comes after the connection is closed.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_close")).size(), 1);
}

void TestConnectionCheck::failureIsShownAndTheConnectionClosed_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("fail"); // a driver core function made to fail once
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("drawerTried");
    QTest::newRow("a port that does not exist")
        << QString() << QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS9", "BaudRate": 57600})")
        << QString() << QStringLiteral("[3] Порт /dev/ttyS9 не существует") << false;
    QTest::newRow("a busy port")
        << QString() << QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS1", "BaudRate": 57600})")
        << QString() << QStringLiteral("[4] Порт /dev/ttyS1 занят") << false;
    // The port exists and is free, but the device is set to 57600, so opening at 9600 finds nobody
    // there.
    QTest::newRow("no device answers at that speed")
        << QString() << QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 9600})")
        << QString() << QStringLiteral("[2] Нет связи с ККТ") << false;
    // Here the connection does open and only the step after it fails, so closing it is real work
    // and the drawer must be left alone.
    QTest::newRow("the query fails") << worldWith(QStringLiteral(R"("queryFails": true)")) << onTtyS0 << QString()
                                     << QStringLiteral("[2] Нет связи с ККТ") << false;
    QTest::newRow("the write is refused") << QString() << onTtyS0 << QStringLiteral("libzorv_set_settings")
                                          << QStringLiteral("[5] Отказ") << false;
}

void TestConnectionCheck::failureIsShownAndTheConnectionClosed()
{
    QFETCH(QString, world);
    QFETCH(QString, settings);
    QFETCH(QString, fail);
    QFETCH(QString, shown);
    QFETCH(bool, drawerTried);
    SimWorld sim(world);
    QVERIFY(setHandleSettings(sim, settings));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    // Set only after the handle is prepared and the dialog is open, so that the single failure is
    // left for the check's own write. Code 5 and "Отказ" come out in the form as "[5] Отказ".
    if (!fail.isEmpty())
        zorvsim_fail(fail.toUtf8().constData(), 5, "Отказ", 1, 1);
    ShownBoxes boxes;

    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);

    QCOMPARE(d.get<QLineEdit>("leResult")->text(), shown);
    // cleanup() looks at this too, but only after the dialog is gone. Here the dialog is still
    // open, so its destruction cannot be what closed the connection.
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(boxes.titles, QStringList());
    // Both sides are booleans: the open is missing exactly in the row where the write is refused.
    // In the other rows the sequence must have got as far as trying it.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_open")).isEmpty(), fail == QLatin1String("libzorv_set_settings"));
    QCOMPARE(!sim.calls(QStringLiteral("libzorv_open_drawer")).isEmpty(), drawerTried);
    // A close is expected in every row, even where the open failed or was never tried.
    QVERIFY(!sim.calls(QStringLiteral("libzorv_close")).isEmpty());
    QVERIFY(d.dialog->isVisible());
}

QTEST_MAIN(TestConnectionCheck)
#include "tst_connection_check.moc"
