// Every way out of the properties dialog without ОК leaves the driver core holding what it held at
// opening: the opening text comes back exactly when something was written meanwhile, nothing is
// written otherwise, settings that could not be read are never written over, and a server
// address half typed is neither written nor loaded.
#include "SettingsDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

using namespace SettingsDialogTest;

namespace {

const QString opening = QStringLiteral(
    R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600, "TimeZone": 4, "ScriptsPath": "/opt/s"})");

// A text as the trace quotes it.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + text.replace(QLatin1Char('\t'), QStringLiteral("\\t")) + QLatin1Char('"');
}

// Runs the dialog modally; `during` acts on it from inside its event loop once the lists are in.
int execWith(OpenedDialog &d, const std::function<void()> &during)
{
    QTimer::singleShot(0, d.dialog, [&] {
        if (d.waitForLists())
            during();
        if (d.dialog->isVisible()) {
            QWARN("the way out did not end the dialog");
            d.dialog->done(QDialog::Accepted); // a result no row expects
        }
    });
    return d.dialog->exec();
}

void leave(OpenedDialog &d, const QString &way)
{
    if (way == QStringLiteral("Отмена")) {
        QTest::mouseClick(d.get<QPushButton>("pbtnCancel"), Qt::LeftButton);
    } else if (way == QStringLiteral("Escape")) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == d.dialog ? focus : d.dialog.data(), Qt::Key_Escape);
    } else {
        d.dialog->close();
    }
    // Once the window is gone the window system takes the focus from the field being edited,
    // which says its editing finished (the offscreen platform leaves out the first step).
    emit d.get<QLineEdit>("leRemoteAddr")->editingFinished();
}

void typeServerAddress(OpenedDialog &d, const QString &address)
{
    // Leaving takes the focus from the field only once the window has it.
    QApplication::setActiveWindow(d.dialog);
    if (!QTest::qWaitForWindowActive(d.dialog))
        QWARN("the dialog did not become active");
    auto *field = d.get<QLineEdit>("leRemoteAddr");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, address);
}

// Does one of the tables' actions on the dialog; a failed check of it fails the test.
void act(OpenedDialog &d, const QString &action)
{
    if (action == QStringLiteral("a check")) {
        QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
        QVERIFY(d.get<QLineEdit>("leResult")->text().startsWith(QStringLiteral("ЗОРВ-Ф 01")));
    } else if (action == QStringLiteral("a server change")) {
        typeServerAddress(d, QStringLiteral("192.0.2.10"));
        QTest::keyClick(d.get<QLineEdit>("leRemoteAddr"), Qt::Key_Return);
        QVERIFY(d.waitForLists(2));
    } else if (action == QStringLiteral("the Parameters button")) {
        bool shown = false;
        ModalDriver::whenModalNamed(QStringLiteral("ZorvParamsDialog"), [&shown](QWidget *params) {
            shown = true;
            ModalDriver::clickButton(QStringLiteral("pbtnClose"))(params);
        });
        QTest::mouseClick(d.get<QPushButton>("pbtnEcrParams"), Qt::LeftButton);
        QVERIFY(shown);
    } else if (action == QStringLiteral("typing in Адрес ПК:")) {
        typeServerAddress(d, QStringLiteral("192.0.2."));
        QVERIFY(d.get<QLineEdit>("leRemoteAddr")->hasFocus());
    }
}

const QStringList waysOut{QStringLiteral("Отмена"), QStringLiteral("Escape"), QStringLiteral("close")};

} // namespace

class TestWaysOut : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void leavingRestoresWhatWasHeld_data();
    void leavingRestoresWhatWasHeld();
    void failedReadIsSaidAndNeverWrittenOver_data();
    void failedReadIsSaidAndNeverWrittenOver();
    void failedReadThenACheckOrParametersWriteNothing_data();
    void failedReadThenACheckOrParametersWriteNothing();
    void readFailingOnceIsRestoredAfterAWrite_data();
    void readFailingOnceIsRestoredAfterAWrite();
};

void TestWaysOut::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestWaysOut::leavingRestoresWhatWasHeld_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("written"); // the action writes to the driver core
    const QList<QPair<QString, bool>> actions{{QStringLiteral("nothing"), false},
                                              {QStringLiteral("a check"), true},
                                              {QStringLiteral("a server change"), true},
                                              {QStringLiteral("the Parameters button"), true},
                                              {QStringLiteral("typing in Адрес ПК:"), false}};
    for (const auto &action : actions) {
        for (const QString &way : waysOut)
            QTest::newRow(qPrintable(action.first + QStringLiteral(", then ") + way)) << action.first << way << action.second;
    }
}

void TestWaysOut::leavingRestoresWhatWasHeld()
{
    QFETCH(QString, action);
    QFETCH(QString, way);
    QFETCH(bool, written);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    const QString before = sim.settingsJson();
    OpenedDialog d(sim);

    int loadsBeforeLeaving = 0;
    int mappingCallsBeforeLeaving = 0;
    const int code = execWith(d, [&] {
        // Edits of the form, so that whatever an action writes differs from the opening.
        d.get<QLineEdit>("leScriptsPath")->setText(QStringLiteral("/tmp/other"));
        d.get<QCheckBox>("cbInvertCashDrawerStatus")->setChecked(true);
        act(d, action);
        loadsBeforeLeaving = d.loads();
        mappingCallsBeforeLeaving = sim.calls(QStringLiteral("libzorv_util_mapping")).size();
        leave(d, way);
    });

    QCOMPARE(code, int(QDialog::Rejected));
    QCOMPARE(sim.settingsJson(), before);
    const QStringList writes = sim.calls(QStringLiteral("libzorv_set_settings"));
    if (written) {
        // The last write is the opening text exactly as the driver core gave it.
        QVERIFY(writes.size() >= 2);
        QVERIFY2(writes.last().endsWith(QStringLiteral("libzorv_set_settings(%1) -> 0").arg(quoted(before))),
                 qPrintable(writes.last()));
    } else {
        QCOMPARE(writes, QStringList());
    }
    // Nothing is loaded once the dialog is being left.
    QTest::qWait(50);
    QCOMPARE(d.loads(), loadsBeforeLeaving);
    QCOMPARE(sim.calls(QStringLiteral("libzorv_util_mapping")).size(), mappingCallsBeforeLeaving);
}

void TestWaysOut::failedReadIsSaidAndNeverWrittenOver_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("reason");
    const QString noObject = QStringLiteral("текст настроек не является объектом JSON");
    const QList<QPair<QString, QString>> failures{
        {QStringLiteral("a failure code"), QStringLiteral("[5] Отказ")},
        {QStringLiteral("a negative length"), QStringLiteral("[-1] Драйвер сообщил недопустимую длину текста: -1")},
        {QStringLiteral("a length over the limit"),
         QStringLiteral("[-1] Драйвер сообщил недопустимую длину текста: 2147483647 (допустимо не более 268435456 символов)")},
        {QStringLiteral("a text cut short"), noObject},
        {QStringLiteral("an array"), noObject},
        {QStringLiteral("a text nested 100,000 deep"), noObject},
    };
    for (const auto &failure : failures) {
        for (const QString &way : waysOut)
            QTest::newRow(qPrintable(failure.first + QStringLiteral(", then ") + way)) << failure.first << way << failure.second;
    }
}

namespace {

// Makes the handle's settings unreadable in one of the ways of the table.
void breakSettings(const SimWorld &sim, const QString &failure)
{
    if (failure == QStringLiteral("a failure code"))
        zorvsim_fail("libzorv_get_settings", 5, "Отказ", 1, -1);
    else if (failure == QStringLiteral("a negative length"))
        zorvsim_set_text_quirk("libzorv_get_settings", ZORVSIM_TEXT_NEGATIVE, 0);
    else if (failure == QStringLiteral("a length over the limit"))
        zorvsim_set_text_quirk("libzorv_get_settings", ZORVSIM_TEXT_REPORT, 2147483647);
    else if (failure == QStringLiteral("a text cut short"))
        zorvsim_set_text_quirk("libzorv_get_settings", ZORVSIM_TEXT_REPORT, 20);
    else if (failure == QStringLiteral("an array"))
        zorvsim_set_settings_text(sim.handle(), "[{\"Model\": 61}]");
    else
        zorvsim_set_settings_text(sim.handle(), QByteArray(100000, '[').constData());
}

void mendSettingsReading()
{
    zorvsim_fail("libzorv_get_settings", 0, "", 1, 0);
    zorvsim_set_text_quirk("libzorv_get_settings", ZORVSIM_TEXT_NORMAL, 0);
}

} // namespace

void TestWaysOut::failedReadIsSaidAndNeverWrittenOver()
{
    QFETCH(QString, failure);
    QFETCH(QString, way);
    QFETCH(QString, reason);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    breakSettings(sim, failure);
    OpenedDialog d(sim);

    QString shown;
    QString model;
    QString timeZone;
    const int code = execWith(d, [&] {
        shown = d.get<QLineEdit>("leResult")->text();
        model = d.get<QComboBox>("cmbModel")->currentData().toString();
        timeZone = d.get<QComboBox>("cmbTimeZone")->currentData().toString();
        d.get<QLineEdit>("leScriptsPath")->setText(QStringLiteral("/tmp/other"));
        leave(d, way);
    });
    mendSettingsReading();

    QCOMPARE(shown, QStringLiteral("Не удалось прочитать настройки драйвера: ") + reason);
    QCOMPARE(model, QStringLiteral("500")); // the defaults are shown
    QCOMPARE(timeZone, QStringLiteral("2"));
    QCOMPARE(code, int(QDialog::Rejected));
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList());
}

void TestWaysOut::failedReadThenACheckOrParametersWriteNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Проверка связи") << QStringLiteral("pbtnCheckConnection");
    QTest::newRow("Параметры ККТ") << QStringLiteral("pbtnEcrParams");
}

void TestWaysOut::failedReadThenACheckOrParametersWriteNothing()
{
    QFETCH(QString, button);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    const QString before = sim.settingsJson();
    breakSettings(sim, QStringLiteral("a failure code"));
    OpenedDialog d(sim);

    QString shown;
    const int code = execWith(d, [&] {
        QTest::mouseClick(d.get<QPushButton>(button.toUtf8().constData()), Qt::LeftButton);
        shown = d.get<QLineEdit>("leResult")->text();
        leave(d, QStringLiteral("Отмена"));
    });
    mendSettingsReading();

    // Nothing could put the handle's settings back, so the defaults shown never replace them.
    QCOMPARE(code, int(QDialog::Rejected));
    QVERIFY2(shown.startsWith(QStringLiteral("Не удалось прочитать настройки драйвера: ")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("«ОК»")), qPrintable(shown));
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList());
    QCOMPARE(sim.calls(QStringLiteral("libzorv_open")), QStringList());
    QCOMPARE(sim.settingsJson(), before);
}

void TestWaysOut::readFailingOnceIsRestoredAfterAWrite_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("way");
    for (const QString &action : {QStringLiteral("a check"), QStringLiteral("the Parameters button")}) {
        for (const QString &way : waysOut)
            QTest::newRow(qPrintable(action + QStringLiteral(", then ") + way)) << action << way;
    }
}

// The form shows the defaults, and a check or the Parameters button writes them: what the
// driver core held before that first write comes back once it can be read.
void TestWaysOut::readFailingOnceIsRestoredAfterAWrite()
{
    QFETCH(QString, action);
    QFETCH(QString, way);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, opening));
    const QString before = sim.settingsJson();
    zorvsim_fail("libzorv_get_settings", 5, "Отказ", 1, 1);
    OpenedDialog d(sim);

    // The defaults name no device of the world: the check fails and the parameters dialog never
    // opens, but both have written the form's settings first.
    QString shown;
    int writesBeforeLeaving = 0;
    const int code = execWith(d, [&] {
        shown = d.get<QLineEdit>("leResult")->text();
        ModalDriver::whenModalNamed(QStringLiteral("ZorvParamsDialog"), ModalDriver::clickButton(QStringLiteral("pbtnClose")));
        QTest::mouseClick(d.get<QPushButton>(action == QStringLiteral("a check") ? "pbtnCheckConnection" : "pbtnEcrParams"),
                          Qt::LeftButton);
        writesBeforeLeaving = sim.calls(QStringLiteral("libzorv_set_settings")).size();
        leave(d, way);
    });
    mendSettingsReading();

    QCOMPARE(shown, QStringLiteral("Не удалось прочитать настройки драйвера: [5] Отказ"));
    QCOMPARE(writesBeforeLeaving, 1);
    QCOMPARE(code, int(QDialog::Rejected));
    QCOMPARE(sim.settingsJson(), before);
}

QTEST_MAIN(TestWaysOut)
#include "tst_ways_out.moc"
