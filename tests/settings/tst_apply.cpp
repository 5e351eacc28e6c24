// Leaving the properties dialog: "ОК" writes the form, "Отмена" restores the settings read at
// opening, closing the window writes nothing; a refused write keeps the dialog open.
#include "SettingsDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

using namespace SettingsDialogTest;

namespace {

// The tests measure against this record: its TimeZone 4 is what a cancelled dialog must leave
// behind after 9 was tried.
const QString opening = QStringLiteral(
    R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600, "TimeZone": 4, "ScriptsPath": "/opt/s"})");

// Runs the dialog modally; `during` acts on it from inside its event loop.
int execWith(OpenedDialog &d, const std::function<void()> &during)
{
    // A zero timer fires only once an event loop runs, which here is the one inside exec().
    // Capturing by reference holds because exec() blocks this function until the dialog is
    // finished. If the lists don't arrive in time, `during` is skipped and the dialog is rejected,
    // so the caller's checks fail instead of the test hanging.
    QTimer::singleShot(0, d.dialog, [&] {
        if (d.waitForLists())
            during();
        if (d.dialog->isVisible())
            d.dialog->reject(); // whatever happened, exec() must come back
    });
    return d.dialog->exec();
}

} // namespace

// Qt Test runs the private slots as tests, feeds each one the rows of the slot with the same name
// plus _data, and calls cleanup() after every row.
class TestApply : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void refusedWriteKeepsTheDialogOpen_data();
    void refusedWriteKeepsTheDialogOpen();
    void cancelAfterACheckRestoresTheOpeningSettings();
    void closingWritesNothing_data();
    void closingWritesNothing();
    void okBeforeTheListsArriveKeepsTheSettings();
};

// Scripted modal actions are dropped so that none reaches the next test. The window check then
// flushes deferred deletions first, so only widgets that really outlived the test are listed.
void TestApply::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestApply::refusedWriteKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("timeZoneAfter");
    QTest::addColumn<bool>("checkFirst"); // a connection check writes first, so Отмена has to restore
    QTest::addColumn<QString>("said");
    const QString refusal = QStringLiteral("[5] Некорректные настройки: проверьте модель");
    // The first press is refused and the second goes through, so the edited time zone 9 ends up in
    // the handle.
    QTest::newRow("ОК, then ОК again") << QStringLiteral("pbtnOk") << int(QDialog::Accepted) << 9 << false << refusal;
    // The check has already written 9, so the first press fails to restore the old record and the
    // second brings back 4.
    QTest::newRow("Отмена after a check, then Отмена again")
        << QStringLiteral("pbtnCancel") << int(QDialog::Rejected) << 4 << true
        << QStringLiteral("Не удалось вернуть прежние настройки драйвера: ") + refusal;
}

void TestApply::refusedWriteKeepsTheDialogOpen()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(int, timeZoneAfter);
    QFETCH(bool, checkFirst);
    QFETCH(QString, said);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    const QJsonObject before = heldSettings(sim);
    OpenedDialog d(sim);

    QString shownAfterRefusal;
    bool openAfterRefusal = false;
    // Two snapshots around the refused press show whether it changed anything in the handle.
    QJsonObject heldBeforeRefusal;
    QJsonObject heldAfterRefusal;
    const int code = execWith(d, [&] {
        auto *timeZone = d.get<QComboBox>("cmbTimeZone");
        // The items carry their values as text, so the lookup needs the string "9" and not a
        // number.
        timeZone->setCurrentIndex(timeZone->findData(QStringLiteral("9")));
        if (checkFirst)
            QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
        // Read after the optional check, because that check has already put the edited form into
        // the handle.
        heldBeforeRefusal = heldSettings(sim);
        // Armed only now, so that the check's own write succeeds and the button's write is the one
        // that meets the refusal.
        zorvsim_fail("libzorv_set_settings", 5, "Некорректные настройки: проверьте модель", 1, 1);
        QTest::mouseClick(d.get<QPushButton>(qPrintable(button)), Qt::LeftButton);
        shownAfterRefusal = d.get<QLineEdit>("leResult")->text();
        openAfterRefusal = d.dialog->isVisible();
        heldAfterRefusal = heldSettings(sim);
        // The same button again, with the failure used up: this press has to close the dialog.
        QTest::mouseClick(d.get<QPushButton>(qPrintable(button)), Qt::LeftButton);
    });

    QCOMPARE(shownAfterRefusal, said);
    QVERIFY(openAfterRefusal);
    QCOMPARE(heldAfterRefusal, heldBeforeRefusal); // nothing half-written
    QCOMPARE(code, result);
    QCOMPARE(d.get<QLineEdit>("leResult")->text(), QString()); // cleared by the second press
    QCOMPARE(heldSettings(sim).value(QStringLiteral("TimeZone")).toInt(), timeZoneAfter);
    // With a check the writes are the check, the refused one and the repeated one, which makes 3;
    // without it the first is absent. The write that prepared the handle isn't counted, since
    // setHandleSettings() clears the trace.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")).size(), checkFirst ? 3 : 2);
    // After a check the handle already holds time zone 9, so this comparison fits only the row
    // without one.
    if (!checkFirst)
        QCOMPARE(heldBeforeRefusal, before);
}

void TestApply::cancelAfterACheckRestoresTheOpeningSettings()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    const QJsonObject before = heldSettings(sim);
    OpenedDialog d(sim);

    QJsonObject heldAfterCheck;
    QString checkResult;
    const int code = execWith(d, [&] {
        d.get<QCheckBox>("cbInvertCashDrawerStatus")->setChecked(true);
        d.get<QLineEdit>("leScriptsPath")->setText(QStringLiteral("/tmp/other"));
        QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
        checkResult = d.get<QLineEdit>("leResult")->text();
        // Captured between the check and the cancel, the only moment when the edits are in the
        // handle.
        heldAfterCheck = heldSettings(sim);
        QTest::mouseClick(d.get<QPushButton>("pbtnCancel"), Qt::LeftButton);
    });

    QVERIFY2(checkResult.startsWith(QStringLiteral("ЗОРВ-Ф 01")), qPrintable(checkResult));
    // Without these two checks the test could pass with nothing to restore: they prove that the
    // connection check wrote the unsaved edits.
    QCOMPARE(heldAfterCheck.value(QStringLiteral("InvertCashDrawerStatus")).toBool(), true);
    QCOMPARE(heldAfterCheck.value(QStringLiteral("ScriptsPath")).toString(), QStringLiteral("/tmp/other"));
    QCOMPARE(code, int(QDialog::Rejected));
    QCOMPARE(heldSettings(sim), before);
}

void TestApply::closingWritesNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("the window's close") << false;
    QTest::newRow("Escape") << true;
}

void TestApply::closingWritesNothing()
{
    QFETCH(bool, escape);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    const QJsonObject before = heldSettings(sim);
    OpenedDialog d(sim);

    const int code = execWith(d, [&] {
        // An edit is pending in both rows, so a dialog that saved on closing would be caught.
        d.get<QLineEdit>("leScriptsPath")->setText(QStringLiteral("/tmp/other"));
        if (escape)
            QTest::keyClick(d.dialog, Qt::Key_Escape);
        else
            d.dialog->close();
    });

    QCOMPARE(code, int(QDialog::Rejected));
    // The trace must be empty: even writing the same record back would count, which comparing the
    // settings alone wouldn't reveal.
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList());
    QCOMPARE(heldSettings(sim), before);
}

void TestApply::okBeforeTheListsArriveKeepsTheSettings()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    const QJsonObject before = heldSettings(sim);
    // Set before the dialog is built, because loading starts with it; the delay of 400 leaves the
    // timer below time to press the button first.
    zorvsim_set_delay("libzorv_get_remote_server_info", 400);
    OpenedDialog d(sim);

    // The form is still empty: writing it would replace every setting by a blank.
    bool listsWereEmpty = false;
    QTimer::singleShot(100, d.dialog, [&] {
        // Recorded here and checked at the end, so that the test can't pass merely because the
        // lists came early.
        listsWereEmpty = d.get<QComboBox>("cmbModel")->count() == 0;
        QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    });
    // No exec() here: the constructor has shown the dialog, and this wait runs the event loop that
    // fires the timer.
    QTRY_VERIFY(!d.dialog->isVisible());
    // The load finishes after the dialog has closed. Waiting for it means the comparison below
    // also covers whatever the late arrival does.
    QVERIFY(d.waitForLists());

    QVERIFY(listsWereEmpty);
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(heldSettings(sim), before);
}

QTEST_MAIN(TestApply)
#include "tst_apply.moc"
