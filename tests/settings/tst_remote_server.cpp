// Remote server mode: the notice, writing and reloading when the address is left, and the
// question asked when the server cannot be reached.
#include "SettingsDialogTest.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace SettingsDialogTest;

namespace {

// The handle already points at a server that does not answer, so the load at opening fails and the
// question appears. Model 61 and TimeZone 5 are there to be found again afterwards: choosing
// another address must not lose them.
const QString unreachable = QStringLiteral(
    R"({"RemoteServerAddr": "192.0.2.99", "RemoteServerConnectionTimeout": 200, "Model": 61, "TimeZone": 5})");

// Filled by answerInput() while the input is open. The strings stay null if that action never ran
// or met another kind of window.
struct SeenInput {
    QString title;
    QString label;
    QString prefilled;
};

// Answers the server address input: a text to confirm it with, or a null text to cancel it.
ModalDriver::Action answerInput(SeenInput *seen, const QString &text)
{
    // The pointer is captured as it is, so the SeenInput has to outlive the action. The text is
    // copied.
    return [seen, text](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        // A window of another kind is left open and nothing is recorded.
        if (!input) {
            qWarning("expected the server address input, got %s", modal->metaObject()->className());
            return;
        }
        // Read before setTextValue() below, which would replace the address the dialog had put in.
        seen->title = input->windowTitle();
        seen->label = input->labelText();
        seen->prefilled = input->textValue();
        // Null and empty differ here: QString() cancels the input, while an empty but non-null
        // string would confirm an empty address.
        if (text.isNull()) {
            input->reject();
            return;
        }
        input->setTextValue(text);
        input->accept();
    };
}

ModalDriver::Action clickOnQuestion(ModalDriver::SeenBox *seen, const QString &button)
{
    return ModalDriver::recordAndClick(seen, button);
}

// Leaves the server address field with a new text, as the user does by moving on.
bool typeAndLeave(OpenedDialog &d, const QString &address)
{
    // Focus moves only within the active window (a notice shown meanwhile took that away).
    QApplication::setActiveWindow(d.dialog);
    // A false result means that nothing was typed, so callers wrap the call in QVERIFY.
    if (!QTest::qWaitForWindowActive(d.dialog))
        return false;
    auto *field = d.get<QLineEdit>("leRemoteAddr");
    field->setFocus();
    // With the old address selected, the first key typed replaces it instead of adding to it.
    field->selectAll();
    // keyClicks() with an empty text sends no key at all and would leave the old address in place,
    // so the selection is deleted with a key of its own.
    if (address.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, address);
    // Has to come last: losing the focus is what ends the editing of the address. The scripts path
    // serves only as another field to move to.
    d.get<QLineEdit>("leScriptsPath")->setFocus();
    return true;
}

} // namespace

// Each test builds its own SimWorld and then the dialog on it. Settings, delays and failures meant
// for the load at opening are set before the dialog runs its event loop; those meant for a later
// load are set after waitForLists().
class TestRemoteServer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void noticeFollowsTyping();
    void leavingTheFieldWritesAndReloads();
    void refusedWriteOnLeavingKeepsTheLists();
    void enterInTheFieldReloadsOnce();
    void unreachableServerAtOpening_data();
    void unreachableServerAtOpening();
    void questionShowsTheAddressAndTheError();
    void questionComesBackForAnotherFailingServer();
    void leavingWhileAFailingLoadRuns_data();
    void leavingWhileAFailingLoadRuns();
};

// QtTest runs this after each test function and each data row, also after a failed one. Answers
// nobody asked for are dropped first, so that they cannot reply to a window of the next test.
void TestRemoteServer::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestRemoteServer::noticeFollowsTyping()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *notice = d.get<QLabel>("lbRemoteWarning");
    auto *field = d.get<QLineEdit>("leRemoteAddr");
    QVERIFY(!notice->isVisible());

    // One character is enough to bring the notice up; the address need not be complete.
    QTest::keyClicks(field, QStringLiteral("1"));
    QVERIFY(notice->isVisible());
    // Continues the "1" typed above, giving 192.0.2.10. The notice has to follow the text while
    // the field is still being edited.
    QTest::keyClicks(field, QStringLiteral("92.0.2.10"));
    QCOMPARE(notice->text(), QStringLiteral("Все команды драйвера будут перенаправлены на удалённый сервер <192.0.2.10>, "
                                            "включая настройки каталогов БД и скриптов"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!notice->isVisible());
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList()); // typing writes nothing
}

void TestRemoteServer::leavingTheFieldWritesAndReloads()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Model": 63, "TimeZone": 6})")));
    // Created before the dialog, so that a box shown during the load at opening would be recorded
    // too.
    ShownBoxes boxes;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    QCOMPARE(boxes.titles, QStringList()); // a local handle never shows the notice of loading
    // Set once the load at opening has ended, so only later loads are slowed down.
    zorvsim_set_delay("libzorv_get_remote_server_info", 300);

    QVERIFY(typeAndLeave(d, QStringLiteral("192.0.2.10")));

    // The load at opening counts as the first, so this waits for the reload.
    QVERIFY(d.waitForLists(2));
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("Загрузка")});
    // The box stays a child of the dialog after it is hidden, which is why it can still be found
    // and read here.
    auto *waitBox = d.dialog->findChild<QMessageBox *>(QStringLiteral("msgLoading"));
    QVERIFY(waitBox && !waitBox->isVisible());
    QCOMPARE(waitBox->text(), QStringLiteral("Производится загрузка данных для отображения настроек"));
    QCOMPARE(waitBox->buttons().size(), 1); // the way out of a slow load
    QCOMPARE(waitBox->buttons().first()->text(), QStringLiteral("Отмена"));
    // Only the address changes: Model 63, set before opening, has to survive the write.
    const QJsonObject held = heldSettings(sim);
    QCOMPARE(held.value(QStringLiteral("RemoteServerAddr")).toString(), QStringLiteral("192.0.2.10"));
    QCOMPARE(held.value(QStringLiteral("Model")).toInt(), 63);
    QCOMPARE(itemTexts(d.get<QComboBox>("cmbComFile")), (QStringList{"COM1", "COM3"}));
    QVERIFY(!d.get<QComboBox>("cmbComFile")->isEditable()); // that server runs Windows
    QCOMPARE(d.get<QComboBox>("cmbTimeZone")->currentData().toString(), QStringLiteral("6"));

    // Back to the local machine: written, reloaded, no notice of loading.
    boxes.titles.clear();
    // The null text takes the Delete branch of typeAndLeave() and empties the field.
    QVERIFY(typeAndLeave(d, QString()));
    QVERIFY(d.waitForLists(3));
    QCOMPARE(boxes.titles, QStringList());
    // toString() gives an empty text for a missing key as well, so this accepts both an empty
    // address and none.
    QCOMPARE(heldSettings(sim).value(QStringLiteral("RemoteServerAddr")).toString(), QString());
    QCOMPARE(itemTexts(d.get<QComboBox>("cmbComFile")), (QStringList{"ttyS0", "ttyS1", "ttyUSB0"}));
    QVERIFY(!d.get<QLabel>("lbRemoteWarning")->isVisible());
}

void TestRemoteServer::refusedWriteOnLeavingKeepsTheLists()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    // Armed after the load at opening, so the refusal meets the write caused by leaving the field.
    zorvsim_fail("libzorv_set_settings", 5, "Некорректные настройки", 1, 1);
    SimWorld::clearTrace();

    QVERIFY(typeAndLeave(d, QStringLiteral("192.0.2.10")));

    // Checked without waiting: the write is tried, and its error shown as "[code] text", before
    // typeAndLeave() returns.
    QCOMPARE(d.get<QLineEdit>("leResult")->text(), QStringLiteral("[5] Некорректные настройки"));
    QCOMPARE(sim.calls(QStringLiteral("libzorv_util_mapping")), QStringList());
    // Still the load at opening alone; a refused write must not start another.
    QCOMPARE(d.loads(), 1);
    QCOMPARE(heldSettings(sim).value(QStringLiteral("RemoteServerAddr")).toString(), QString());
}

void TestRemoteServer::enterInTheFieldReloadsOnce()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    // Done by hand instead of through typeAndLeave(), because here the focus has to stay in the
    // field until Enter is pressed.
    QApplication::setActiveWindow(d.dialog);
    QVERIFY(QTest::qWaitForWindowActive(d.dialog));
    zorvsim_set_delay("libzorv_get_remote_server_info", 300);
    auto *field = d.get<QLineEdit>("leRemoteAddr");
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("192.0.2.10"));
    ShownBoxes boxes;
    SimWorld::clearTrace();

    // The notice taking the focus away does not finish the editing into a second load.
    QTest::keyClick(field, Qt::Key_Return);

    QVERIFY(d.waitForLists(2));
    // The wait above ends with the second load, so an unwanted third one would go unnoticed
    // without this pause.
    QTest::qWait(100);
    QCOMPARE(d.loads(), 2);
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")).size(), 1);
    QCOMPARE(sim.calls(QStringLiteral("libzorv_get_remote_server_info")).size(), 1);
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("Загрузка")});
    // Enter in a QDialog normally clicks the default button. Here it must only finish the address:
    // the dialog stays open and its result is still the initial 0.
    QVERIFY(d.dialog->isVisible());
    QCOMPARE(d.dialog->result(), 0);
    QCOMPARE(itemTexts(d.get<QComboBox>("cmbComFile")), (QStringList{"COM1", "COM3"}));
}

void TestRemoteServer::unreachableServerAtOpening_data()
{
    QTest::addColumn<QString>("answer");    // a button of the question, or "Escape"
    QTest::addColumn<QString>("input");     // the address given to "Другой сервер"; null: cancelled
    QTest::addColumn<bool>("stays");        // the dialog stays open with lists loaded
    // Checked in the rows where the dialog stays, both in the field and in the handle. The other
    // rows compare the whole settings with those before opening.
    QTest::addColumn<QString>("serverAfter");
    QTest::addColumn<QStringList>("comFiles");

    const QStringList local{"ttyS0", "ttyS1", "ttyUSB0"};
    QTest::newRow("Локальный ПК loads the local lists")
        << QStringLiteral("Локальный ПК") << QString() << true << QString() << local;
    QTest::newRow("Другой сервер that answers loads its lists")
        << QStringLiteral("Другой сервер") << QStringLiteral("192.0.2.10") << true << QStringLiteral("192.0.2.10")
        << QStringList{"COM1", "COM3"};
    QTest::newRow("Другой сервер, input cancelled, ends as Отмена")
        << QStringLiteral("Другой сервер") << QString() << false << QStringLiteral("192.0.2.99") << QStringList();
    QTest::newRow("Выйти ends as Отмена")
        << QStringLiteral("Выйти") << QString() << false << QStringLiteral("192.0.2.99") << QStringList();
    QTest::newRow("Escape answers Выйти")
        << QStringLiteral("Escape") << QString() << false << QStringLiteral("192.0.2.99") << QStringList();
}

void TestRemoteServer::unreachableServerAtOpening()
{
    QFETCH(QString, answer);
    QFETCH(QString, input);
    QFETCH(bool, stays);
    QFETCH(QString, serverAfter);
    QFETCH(QStringList, comFiles);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, unreachable));
    // A snapshot of the whole object, so that the comparisons below also catch a changed or lost
    // key that no row names.
    const QJsonObject before = heldSettings(sim);
    OpenedDialog d(sim);

    ModalDriver::SeenBox question;
    SeenInput seenInput;
    ModalDriver::whenModalNamed(QStringLiteral("msgServerError"),
                                answer == QLatin1String("Escape") ? ModalDriver::pressEscape()
                                                                   : clickOnQuestion(&question, answer));
    // Registered for this answer alone, as allActionsRun() below would fail on an input that never
    // opens.
    if (answer == QStringLiteral("Другой сервер"))
        ModalDriver::whenModal(answerInput(&seenInput, input));

    if (stays) {
        QVERIFY(d.waitForLists());
        QVERIFY(d.dialog->isVisible());
        QCOMPARE(d.get<QLineEdit>("leRemoteAddr")->text(), serverAfter);
        QCOMPARE(itemTexts(d.get<QComboBox>("cmbComFile")), comFiles);
        // What was written is the settings read at opening with the new address.
        QJsonObject expected = before;
        // For the local machine this puts in an empty string, so the key is expected to stay, with
        // "" as its value, and not to be removed.
        expected.insert(QStringLiteral("RemoteServerAddr"), serverAfter);
        QCOMPARE(heldSettings(sim), expected);
        QCOMPARE(d.get<QComboBox>("cmbTimeZone")->currentData().toString(), QStringLiteral("5"));
    } else {
        QTRY_VERIFY(!d.dialog->isVisible());
        QCOMPARE(d.dialog->result(), int(QDialog::Rejected));
        // A load that failed does not count.
        QCOMPARE(d.loads(), 0);
        // Nothing was written since opening, so nothing is written back either.
        QCOMPARE(heldSettings(sim), before);
        QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList());
    }
    // Proves that the question did appear, also in the Escape row, where its contents are not
    // recorded.
    QVERIFY(ModalDriver::allActionsRun());
    if (answer == QStringLiteral("Другой сервер")) {
        QCOMPARE(seenInput.title, QStringLiteral("Сервер"));
        QCOMPARE(seenInput.label, QStringLiteral("Адрес сервера:"));
        QCOMPARE(seenInput.prefilled, QStringLiteral("192.0.2.99"));
    }
}

void TestRemoteServer::questionShowsTheAddressAndTheError()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, unreachable));
    // The angle brackets and the ampersand would be swallowed or changed if the text were shown as
    // HTML.
    zorvsim_fail("libzorv_get_remote_server_info", 8, "Нет ответа <таймаут> & повтор", 1, 1);
    OpenedDialog d(sim);

    ModalDriver::SeenBox question;
    Qt::TextFormat format = Qt::AutoText;
    // The format is read while the box is still open; then the usual action is built and run on
    // the same box to record and close it.
    ModalDriver::whenModalNamed(QStringLiteral("msgServerError"), [&](QWidget *box) {
        format = static_cast<QMessageBox *>(box)->textFormat();
        clickOnQuestion(&question, QStringLiteral("Выйти"))(box);
    });
    QTRY_VERIFY(!d.dialog->isVisible());

    QCOMPARE(question.title, QStringLiteral("Ошибка"));
    // The driver's text is shown as it came, never taken for markup.
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(question.text, QStringLiteral("Не удалось получить настройки от сервера <192.0.2.99>\n"
                                           "Ошибка - [8] Нет ответа <таймаут> & повтор"));
    // The order of buttons in a box depends on the platform, so both lists are compared sorted: В,
    // Д, Л.
    question.buttons.sort();
    QCOMPARE(question.buttons, (QStringList{"Выйти", "Другой сервер", "Локальный ПК"}));
}

void TestRemoteServer::questionComesBackForAnotherFailingServer()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, unreachable));
    OpenedDialog d(sim);

    ModalDriver::SeenBox first;
    ModalDriver::SeenBox second;
    SeenInput seenInput;
    // The answers are given in the order of registration: the first question leads to the input,
    // and the address typed there fails and brings the second question. The two questions share
    // one name, so swapping these lines would swap their answers.
    ModalDriver::whenModalNamed(QStringLiteral("msgServerError"), clickOnQuestion(&first, QStringLiteral("Другой сервер")));
    ModalDriver::whenModal(answerInput(&seenInput, QStringLiteral("192.0.2.98")));
    ModalDriver::whenModalNamed(QStringLiteral("msgServerError"), clickOnQuestion(&second, QStringLiteral("Локальный ПК")));

    QVERIFY(d.waitForLists());
    QVERIFY(second.text.contains(QStringLiteral("<192.0.2.98>")));
    QCOMPARE(d.get<QLineEdit>("leRemoteAddr")->text(), QString());
    QCOMPARE(heldSettings(sim).value(QStringLiteral("RemoteServerAddr")).toString(), QString());
    // Model 61 has come through two changes of address.
    QCOMPARE(d.get<QComboBox>("cmbModel")->currentData().toString(), QStringLiteral("61"));
}


void TestRemoteServer::leavingWhileAFailingLoadRuns_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("asked");
    // The buttons stay usable while the lists load. A way out stops the load and asks nothing;
    // ОК waits for the load, so the failing server is asked about first, and "Выйти" ends it.
    QTest::newRow("Escape") << QStringLiteral("escape") << int(QDialog::Rejected) << 0 << false;
    // The result is Rejected although ОК was clicked, because the answer "Выйти" decides, and
    // nothing is written.
    QTest::newRow("ОК") << QStringLiteral("pbtnOk") << int(QDialog::Rejected) << 0 << true;
}

void TestRemoteServer::leavingWhileAFailingLoadRuns()
{
    QFETCH(QString, leave);
    QFETCH(int, result);
    QFETCH(int, writes);
    QFETCH(bool, asked);
    SimWorld sim;
    // No address is set: a local load calls libzorv_get_remote_server_info too, so the failure can
    // be planted there.
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Model": 61, "TimeZone": 5})")));
    const QJsonObject before = heldSettings(sim);
    zorvsim_set_delay("libzorv_get_remote_server_info", 400);
    zorvsim_fail("libzorv_get_remote_server_info", 7, "Служба недоступна", 1, 1);
    OpenedDialog d(sim);
    ModalDriver::SeenBox question;
    // In the Escape row this answer is never used and cleanup() drops it, so allActionsRun() is
    // not checked in this test.
    ModalDriver::whenModalNamed(QStringLiteral("msgServerError"), clickOnQuestion(&question, QStringLiteral("Выйти")),
                                3000);

    // The user leaves the dialog while the lists are still loading, and then the load fails.
    QTimer::singleShot(100, d.dialog, [&] {
        // Values other than "escape" are object names of the button to click.
        if (leave == QLatin1String("escape"))
            QTest::keyClick(d.dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(d.get<QPushButton>(qPrintable(leave)), Qt::LeftButton);
    });
    const int code = d.dialog->exec(); // comes back once the load has ended

    QCOMPARE(sim.calls(QStringLiteral("libzorv_get_remote_server_info")).size(), 1);
    // The title stays null if no question was recorded, which is what the row without a question
    // expects.
    QCOMPARE(question.title, asked ? QStringLiteral("Ошибка") : QString()); // nobody is asked about a dialog already left
    QCOMPARE(code, result);
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")).size(), writes);
    QCOMPARE(heldSettings(sim), before);
}

QTEST_MAIN(TestRemoteServer)
#include "tst_remote_server.moc"
