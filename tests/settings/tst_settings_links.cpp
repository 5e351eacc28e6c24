// The buttons of the properties dialog that open the search, parameters and About dialogs.
#include "settings/ZorvSettingsDialog.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QtTest>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>

using Map = QMap<QString, QString>;

namespace {

// Opens the properties dialog on the world's handle and waits for its lists.
ZorvSettingsDialog *openDialog(const SimWorld &world, HandleExecutor &executor)
{
    // The USB device the default world's register is on; an empty path is written back as read.
    libzorv_set_settings(world.handle(), L"{\"UsbDevicePath\": \"auto\"}");
    // The caller owns the dialog and must keep the executor alive longer. The tests do so by
    // declaring the world, then the executor, then the dialog, which are destroyed in reverse
    // order.
    auto *dialog = new ZorvSettingsDialog(executor);
    // The lists fill while events are handled, so a filled model list is taken as the sign that
    // the form is ready. A timeout gives just a warning, and the test's own checks then fail.
    if (!QTest::qWaitFor([dialog] { return dialog->findChild<QComboBox *>(QStringLiteral("cmbModel"))->count() > 0; }))
        qWarning("the choice lists did not load");
    return dialog;
}

// Searches the whole tree below the dialog by object name. The result is null if the name is
// absent or belongs to a widget of another type.
template <typename T> T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// Gives the key stored with the selected item, not its translated description. It is empty when
// nothing is selected.
QString currentKey(QWidget *dialog, const char *combo)
{
    return child<QComboBox>(dialog, combo)->currentData().toString();
}

// When the button opens a modal dialog, click() returns after that dialog has closed. Whatever is
// to happen inside it must therefore be registered with ModalDriver beforehand.
void click(QWidget *dialog, const char *button)
{
    if (auto *b = child<QAbstractButton>(dialog, button))
        b->click();
    else
        qWarning("no button %s in %s", button, qPrintable(dialog->objectName()));
}

// Puts a found device into the search dialog's result table and picks it; confirms with
// "ОК" or leaves with Escape.
ModalDriver::Action pickResult(const Map &settings, bool confirm = true)
{
    // Captures by value, because the action runs long after pickResult() has returned and its
    // arguments are gone.
    return [settings, confirm](QWidget *search) {
        auto *table = child<QTableWidget>(search, "twResult");
        table->setRowCount(1);
        auto *item = new QTableWidgetItem(QStringLiteral("найдено"));
        // The settings travel with the item of the first column under this role. Confirming the
        // search hands them to the properties dialog, so the role here has to match the one the
        // search dialog reads.
        item->setData(Qt::UserRole + 1, QVariant::fromValue(settings));
        table->setItem(0, 0, item);
        table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("ККТ")));
        const QPoint at = table->visualItemRect(item).center();
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the table, whose origin differs by its headers and frame.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (!confirm) {
            ModalDriver::pressEscape()(search);
            return;
        }
        click(search, "pbtnOk");
        // A dialog that refused the result would keep its event loop running and hang the test. It
        // is rejected here so that the test ends and fails on its comparisons.
        if (search->isVisible()) {
            qWarning("the search dialog did not take the result");
            ModalDriver::reject()(search);
        }
    };
}

} // namespace

// The tests share one pattern: open the form on a simulated world, register what to do in the next
// modal window, then click a button, which returns once that window is closed. The checks after
// the click look at the form, at the calls the driver core received and at the connections left
// open.
class TestSettingsLinks : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aboutShowsTheDriverVersion_data();
    void aboutShowsTheDriverVersion();
    void searchResultFillsTheFormWithoutWriting_data();
    void searchResultFillsTheFormWithoutWriting();
    void cancelledSearchChangesNothing();
    void searchFindsASerialDeviceEndToEnd();
    void parametersAskAboutABlockedDevice_data();
    void parametersAskAboutABlockedDevice();
    void parametersAskAboutAnotherModel_data();
    void parametersAskAboutAnotherModel();
    void parametersRefreshTheFormFromTheDriverCore();
    void parametersFailuresCloseTheConnection_data();
    void parametersFailuresCloseTheConnection();
};

// Runs after each test. Actions not yet used are dropped first, so that they cannot act on a
// window of the next test.
void TestSettingsLinks::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestSettingsLinks::aboutShowsTheDriverVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with a version") << QStringLiteral("10.10.8.0") << QStringLiteral("ТАРВИ. Драйвер ККТ\n10.10.8.0");
    // With no version the line break goes too, so the label does not end in an empty line.
    QTest::newRow("empty version") << QString() << QStringLiteral("ТАРВИ. Драйвер ККТ");
}

void TestSettingsLinks::aboutShowsTheDriverVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, shown);
    SimWorld world(QStringLiteral(R"({"version": "%1"})").arg(version));
    HandleExecutor executor(world.handle());
    // Declared after the world and the executor it uses, and so destroyed before them.
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(world, executor));
    QString seen;
    ModalDriver::whenModal([&seen](QWidget *about) {
        // The text is copied while the About dialog is open, as its label need not exist after the
        // click has returned.
        seen = child<QLabel>(about, "label_driver")->text();
        ModalDriver::pressEscape()(about);
    });
    click(dialog.get(), "pbtnAbout");
    QCOMPARE(seen, shown);
}

void TestSettingsLinks::searchResultFillsTheFormWithoutWriting_data()
{
    QTest::addColumn<Map>("found");
    // The columns hold QString even for plain literals, because Qt Test stores a string literal
    // streamed into a row as a QString.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("comFile");
    QTest::addColumn<QString>("baudRate");
    QTest::addColumn<QString>("usb");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("ipPort");

    // The form starts on USB "auto", 115200, no address, port 5555.
    QTest::newRow("serial port")
        << Map{{"Port", "0"}, {"ComFile", "/dev/ttyUSB0"}, {"BaudRate", "9600"}, {"Model", "62"}}
        << "0" << "/dev/ttyUSB0" << "9600" << "auto" << "" << 5555;
    // The speed changes from 115200 to 57600 although the serial port field keeps /dev/ttyS0: a
    // USB result carries a speed but no serial port.
    QTest::newRow("USB takes the speed too")
        << Map{{"Port", "1"}, {"UsbDevicePath", "/dev/usb/kkt1"}, {"BaudRate", "57600"}, {"Model", "62"}}
        << "1" << "/dev/ttyS0" << "57600" << "/dev/usb/kkt1" << "" << 5555;
    QTest::newRow("TCP/IP")
        << Map{{"Port", "2"}, {"IPAddress", "10.0.0.7"}, {"IPPort", "7777"}, {"Model", "62"}}
        << "2" << "/dev/ttyS0" << "115200" << "auto" << "10.0.0.7" << 7777;
    // The text "x" ends up as port 1, not as the 5555 that the form held before.
    QTest::newRow("TCP/IP port that is not a number")
        << Map{{"Port", "2"}, {"IPAddress", "10.0.0.8"}, {"IPPort", "x"}, {"Model", "62"}}
        << "2" << "/dev/ttyS0" << "115200" << "auto" << "10.0.0.8" << 1;
    // Kind 7 matches none of the known ones, so the form stays on port kind 1 and the model alone
    // becomes 62.
    QTest::newRow("unknown port kind takes only the model")
        << Map{{"Port", "7"}, {"Model", "62"}} << "1" << "/dev/ttyS0" << "115200" << "auto" << "" << 5555;
}

void TestSettingsLinks::searchResultFillsTheFormWithoutWriting()
{
    // The alias is needed here: the comma in QMap<QString, QString> would split the macro's
    // arguments.
    QFETCH(Map, found);
    QFETCH(QString, port);
    QFETCH(QString, comFile);
    QFETCH(QString, baudRate);
    QFETCH(QString, usb);
    QFETCH(QString, ip);
    QFETCH(int, ipPort);
    // The second USB path has to be in the list, so that the form has an item to select when the
    // USB row brings it.
    SimWorld world(QStringLiteral(R"({"lists": {"UsbDevicePath": [
        {"key": "auto", "description": "Автоматически"}, {"key": "/dev/usb/kkt1", "description": "ККТ 1"}]}})"));
    HandleExecutor executor(world.handle());
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(world, executor));
    // openDialog() itself writes settings. Without clearing the trace, the final check that
    // nothing was written would see that call.
    SimWorld::clearTrace();
    child<QLineEdit>(dialog.get(), "leResult")->setText(QStringLiteral("[2] Нет связи с ККТ"));

    ModalDriver::whenModal(pickResult(found));
    click(dialog.get(), "pbtnPortsWithDvcSearch");

    // What the result line said was about the device the form named before.
    QCOMPARE(child<QLineEdit>(dialog.get(), "leResult")->text(), QString());
    // Every row's result has model 62, so this comparison is the same for all of them and needs no
    // column.
    QCOMPARE(currentKey(dialog.get(), "cmbModel"), QStringLiteral("62"));
    QCOMPARE(currentKey(dialog.get(), "cmbPort"), port);
    QCOMPARE(currentKey(dialog.get(), "cmbComFile"), comFile);
    QCOMPARE(currentKey(dialog.get(), "cmbBaudrate"), baudRate);
    QCOMPARE(currentKey(dialog.get(), "cmbUsbDevicePath"), usb);
    QCOMPARE(child<QLineEdit>(dialog.get(), "leIPAddress")->text(), ip);
    QCOMPARE(child<QSpinBox>(dialog.get(), "spinIPPort")->value(), ipPort);
    // The result is only put into the form. The driver core learns of it when the user confirms
    // the properties dialog.
    QVERIFY(world.calls(QStringLiteral("libzorv_set_settings")).isEmpty());
}

void TestSettingsLinks::cancelledSearchChangesNothing()
{
    SimWorld world;
    HandleExecutor executor(world.handle());
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(world, executor));
    // Takes a snapshot of seven values, five selected keys plus the address and its port, so that
    // the form before and after can be compared in one step.
    const auto form = [&dialog] {
        QStringList shown;
        for (const char *combo : {"cmbModel", "cmbPort", "cmbComFile", "cmbBaudrate", "cmbUsbDevicePath"})
            shown << currentKey(dialog.get(), combo);
        shown << child<QLineEdit>(dialog.get(), "leIPAddress")->text()
              << QString::number(child<QSpinBox>(dialog.get(), "spinIPPort")->value());
        return shown;
    };
    child<QLineEdit>(dialog.get(), "leResult")->setText(QStringLiteral("[2] Нет связи с ККТ"));
    // Taken after the result line is set and before the search opens. The picked device has
    // another port kind, address, port number and model than the form, so a value that leaked
    // through would show.
    const QStringList before = form();
    SimWorld::clearTrace();

    // The device was picked in the table, but the search was left without "ОК".
    ModalDriver::whenModal(pickResult(
        Map{{"Port", "2"}, {"IPAddress", "10.0.0.7"}, {"IPPort", "7777"}, {"Model", "63"}}, false));
    click(dialog.get(), "pbtnPortsWithDvcSearch");

    QCOMPARE(form(), before);
    // The old message stays, since the form still names the device it was about. A confirmed
    // search clears it.
    QCOMPARE(child<QLineEdit>(dialog.get(), "leResult")->text(), QStringLiteral("[2] Нет связи с ККТ"));
    QVERIFY(world.calls(QStringLiteral("libzorv_set_settings")).isEmpty());
}

void TestSettingsLinks::searchFindsASerialDeviceEndToEnd()
{
    // Serial ports only: no USB and no TCP/IP rows, so nothing leaves the machine.
    SimWorld world(QStringLiteral(R"({
        "lists": {"Port": [{"key": "0", "description": "COM-порт"}],
                  "ExistedComFiles": [{"key": "/dev/ttyS0", "description": "ttyS0"}]}})"));
    HandleExecutor executor(world.handle());
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(world, executor));
    QString picked;

    ModalDriver::whenModal([&picked](QWidget *search) {
        auto *table = child<QTableWidget>(search, "twResult");
        click(search, "pbtnSearch");
        // The search button is disabled while the search runs, so its being enabled again marks
        // the end. click() has already started the search, so the button is not seen as enabled
        // too early.
        if (!QTest::qWaitFor([search] { return child<QAbstractButton>(search, "pbtnSearch")->isEnabled(); }, 20000))
            qWarning("the search did not end");
        // Anything but one row ends the search dialog without a choice. "picked" then stays empty
        // and the comparison below fails, instead of the test hanging.
        if (table->rowCount() != 1) {
            ModalDriver::reject()(search);
            return;
        }
        picked = table->item(0, 0)->text();
        const QPoint at = table->visualItemRect(table->item(0, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        click(search, "pbtnOk");
    }, 30000);
    click(dialog.get(), "pbtnPortsWithDvcSearch");

    // The row's text names the port and the speed that answered. The four keys below it show that
    // the same values reached the form, the speed among them: 57600 in place of the initial
    // 115200.
    QCOMPARE(picked, QStringLiteral("ttyS0, 57600 бод"));
    QCOMPARE(currentKey(dialog.get(), "cmbPort"), QStringLiteral("0"));
    QCOMPARE(currentKey(dialog.get(), "cmbComFile"), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(currentKey(dialog.get(), "cmbBaudrate"), QStringLiteral("57600"));
    QCOMPARE(currentKey(dialog.get(), "cmbModel"), QStringLiteral("61"));
}

void TestSettingsLinks::parametersAskAboutABlockedDevice_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("paramsShown");
    QTest::newRow("Нет stops") << QStringLiteral("Нет") << false;
    QTest::newRow("Да goes on") << QStringLiteral("Да") << true;
    // Neither key names a button, so these two rows check that "Нет" is both the escape button and
    // the default one. A hasty key press must not go on with a blocked device.
    QTest::newRow("Escape answers Нет") << QStringLiteral("Escape") << false;
    QTest::newRow("Enter answers Нет") << QStringLiteral("Enter") << false;
}

void TestSettingsLinks::parametersAskAboutABlockedDevice()
{
    QFETCH(QString, answer);
    QFETCH(bool, paramsShown);
    SimWorld world(QStringLiteral(R"({"devices": [{"model": 62, "name": "ЗОРВ-Ф 02", "blocked": true,
        "channel": {"port": 1, "usbDevicePath": "auto"}}]})"));
    HandleExecutor executor(world.handle());
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(world, executor));
    ModalDriver::SeenBox box;
    bool shown = false;

    // The properties dialog is modal itself: it is the active modal widget again once the box
    // is answered with "Нет".
    const bool byKey = answer == QLatin1String("Escape") || answer == QLatin1String("Enter");
    const Qt::Key key = answer == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return;
    const ModalDriver::Action answerBox = byKey
        ? ModalDriver::Action([&box, key](QWidget *modal) {
              // The box is recorded before the key is sent, because the key closes it. Title, text
              // and buttons are gathered as recordAndClick() does for the other rows, so the
              // checks below serve both.
              box.title = modal->windowTitle();
              if (auto *question = qobject_cast<QMessageBox *>(modal)) {
                  box.text = question->text();
                  for (QAbstractButton *b : question->buttons())
                      box.buttons << b->text();
              }
              QTest::keyClick(modal, key);
          })
        : ModalDriver::recordAndClick(&box, answer);
    // The second action takes whichever window is modal next. After "Нет" that can be the
    // properties dialog, so the object name is checked before anything is clicked.
    ModalDriver::whenModal({answerBox, [&shown](QWidget *params) {
                                shown = params->objectName() == QLatin1String("ZorvParamsDialog");
                                if (shown)
                                    click(params, "pbtnClose");
                            }},
                           paramsShown ? 10000 : 300);
    click(dialog.get(), "pbtnEcrParams");
    // When no parameters window is expected, the test waits 400 ms, longer than the 300 ms given
    // to the actions, so a window that came late would still be noticed.
    QTest::qWait(paramsShown ? 0 : 400);

    QCOMPARE(box.title, QStringLiteral("Внимание!"));
    QVERIFY(box.text.startsWith(QStringLiteral("ККТ заблокирована.\n\n")));
    QCOMPARE(box.buttons.size(), 2);
    QCOMPARE(shown, paramsShown);
    QCOMPARE(SimWorld::openConnections(), 0);
    // The count of open connections would also be zero if none had been opened. The recorded close
    // call shows that the connection was made and then ended.
    QVERIFY(!world.calls(QStringLiteral("libzorv_close")).isEmpty());
}

void TestSettingsLinks::parametersAskAboutAnotherModel_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("asked");
    QTest::newRow("automatic model asks nothing") << 500 << false;
    QTest::newRow("emulator model asks nothing") << 99999 << false;
    // The default world's device is model 62, so here the chosen model and the one found agree.
    QTest::newRow("the model found asks nothing") << 62 << false;
    QTest::newRow("another model asks") << 63 << true;
}

void TestSettingsLinks::parametersAskAboutAnotherModel()
{
    QFETCH(int, chosen);
    QFETCH(bool, asked);
    // Model 63 reaches the device too, so the question can come up.
    SimWorld world(QStringLiteral(R"({"anyModels": [500, 99999, 63]})"));
    // Kept in a named variable, because c_str() points into it and must stay valid during the call
    // below. For the last row the text is {"Model": 63}.
    const std::wstring settings = QStringLiteral(R"({"Model": %1})").arg(chosen).toStdWString();
    // Written before the dialog opens, so that the form starts with the chosen model. openDialog()
    // then sets the USB path alone.
    QVERIFY(libzorv_set_settings(world.handle(), settings.c_str()) >= 0);
    HandleExecutor executor(world.handle());
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(world, executor));
    QString firstModal;
    ModalDriver::SeenBox box;

    // One action covers both outcomes: it notes which window came first, then closes the
    // parameters or answers the question with "Нет". Capturing by reference works because the
    // click below returns while these locals still exist.
    ModalDriver::whenModal([&](QWidget *modal) {
        firstModal = modal->objectName();
        if (modal->objectName() == QLatin1String("ZorvParamsDialog"))
            click(modal, "pbtnClose");
        else
            ModalDriver::recordAndClick(&box, QStringLiteral("Нет"))(modal);
    });
    click(dialog.get(), "pbtnEcrParams");

    // Compares two truth values: the parameters must come first exactly when no question is
    // expected.
    QCOMPARE(firstModal == QLatin1String("ZorvParamsDialog"), !asked);
    if (asked)
        QCOMPARE(box.text, QStringLiteral("Выбранная модель отличается от определенной. Продолжить?"));
    QCOMPARE(SimWorld::openConnections(), 0);
}

void TestSettingsLinks::parametersRefreshTheFormFromTheDriverCore()
{
    SimWorld world;
    HandleExecutor executor(world.handle());
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(world, executor));
    // Read after openDialog(), so it includes the USB path set there. This is the state that
    // "Отмена" has to bring back.
    const QString opening = world.settingsJson();
    // An edit made in the form and not yet confirmed. It differs from the value set below, so the
    // later check can tell a refreshed field from one left as it was.
    child<QLineEdit>(dialog.get(), "leScriptsPath")->setText(QStringLiteral("/home/edited"));

    // The change is made while the parameters window is open, which is before the properties
    // dialog reads the settings back.
    ModalDriver::whenModal([&world](QWidget *params) {
        // Something behind the parameters changes a setting that the driver core reports back.
        libzorv_set_settings(world.handle(), LR"({"ScriptsPath": "/opt/changed"})");
        click(params, "pbtnClose");
    });
    click(dialog.get(), "pbtnEcrParams");
    QCOMPARE(child<QLineEdit>(dialog.get(), "leScriptsPath")->text(), QStringLiteral("/opt/changed"));
    QCOMPARE(SimWorld::openConnections(), 0);

    // "Отмена" still restores the settings of the opening, not those reported afterwards.
    click(dialog.get(), "pbtnCancel");
    // Compares the whole settings text, so both the edit in the form and the change made behind
    // the parameters must be undone.
    QCOMPARE(world.settingsJson(), opening);
}

void TestSettingsLinks::parametersFailuresCloseTheConnection_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("shownStart");
    QTest::newRow("no device answers") << R"({"devices": []})" << "[2] ";
    // Here the device is found but its query fails, so the connection is already open when the
    // error comes. In the row above no device answers at all.
    QTest::newRow("the query fails")
        << R"({"devices": [{"model": 62, "queryFails": true, "channel": {"port": 1, "usbDevicePath": "auto"}}]})"
        << "[2] ";
}

void TestSettingsLinks::parametersFailuresCloseTheConnection()
{
    // Holds the JSON text of the world, which is why the simulated world itself is called "sim" in
    // this test.
    QFETCH(QString, world);
    QFETCH(QString, shownStart);
    SimWorld sim(world);
    HandleExecutor executor(sim.handle());
    std::unique_ptr<ZorvSettingsDialog> dialog(openDialog(sim, executor));
    // No parameters window is expected. Should one appear, it is rejected so that the click can
    // return; any other modal window, such as the properties dialog itself, is left alone.
    ModalDriver::whenModal([](QWidget *modal) {
        if (modal->objectName() == QLatin1String("ZorvParamsDialog"))
            ModalDriver::reject()(modal);
    }, 300);
    click(dialog.get(), "pbtnEcrParams");

    const QString shown = child<QLineEdit>(dialog.get(), "leResult")->text();
    // The message begins with the error code in brackets, as in "[2] Нет связи с ККТ". Only this
    // start is compared, and the full text is printed on failure.
    QVERIFY2(!shown.isEmpty() && shown.startsWith(shownStart), qPrintable(shown));
    QCOMPARE(SimWorld::openConnections(), 0);
}

// Creates the application object and runs the slots of the class. The moc output must be included
// in this source file because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(TestSettingsLinks)
#include "tst_settings_links.moc"
