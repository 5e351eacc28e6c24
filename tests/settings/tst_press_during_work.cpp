// A press that comes while a call sequence runs on the host's handle waits for it and then acts
// on the form as that sequence left it: the driver core receives the press's calls after the
// sequence's, never between them, and the user sees the outcome of both in that order. The
// loading notice of a slow server stops the load at its next call.
#include "SettingsDialogTest.h"

#include <QComboBox>
#include <QCursor>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTimer>
#include <QWindow>

using namespace SettingsDialogTest;

namespace {

const QString local = QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0", "BaudRate": 57600})");
const QString onServer = QStringLiteral(
    R"({"Model": 61, "Port": 0, "ComFile": "COM3", "BaudRate": 115200, "RemoteServerAddr": "192.0.2.10"})");

// The serial port list the driver core gives once a device has come.
const char *const portsAfter = R"([{"key": "/dev/ttyUSB7", "description": "ttyUSB7"}])";

// The calls whose order the rows look at: the settings, the lists and the device session.
QStringList sequenceCalls(const SimWorld &sim)
{
    static const QStringList kept{"libzorv_get_settings", "libzorv_set_settings", "libzorv_get_remote_server_info",
                                  "libzorv_util_mapping", "libzorv_open", "libzorv_query_data",
                                  "libzorv_open_drawer", "libzorv_close"};
    QStringList names;
    for (const QString &call : sim.calls()) {
        const QString name = call.section(QLatin1Char(' '), 1).section(QLatin1Char('('), 0, 0);
        if (kept.contains(name))
            names << name;
    }
    return names;
}

QStringList repeated(const QString &call, int times)
{
    QStringList calls;
    for (int i = 0; i < times; ++i)
        calls << call;
    return calls;
}

QStringList listLoad()
{
    return QStringList{"libzorv_get_remote_server_info"} + repeated(QStringLiteral("libzorv_util_mapping"), 9);
}

const QStringList check{"libzorv_set_settings", "libzorv_open", "libzorv_query_data", "libzorv_open_drawer",
                        "libzorv_close"};

// What the dialog showed at the moment of the press: the work it came during was still running.
struct AtPress {
    bool pressed = false;
    int models = -1;         // items of cmbModel (none while the opening load runs)
    bool loadingBox = false; // the notice of a server's load was up
    QString result;          // leResult (the step's words while a check runs)
};

// How the user closes the "Загрузка" box other than by its button.
using CloseBox = void (*)(QWidget *box);

// What the box gets from a click on its title bar.
void sendCloseEvent(QWidget *box)
{
    QCloseEvent close;
    QApplication::sendEvent(box, &close);
}

// What a window manager does on Alt+F4: asks the window to close.
void requestWindowClose(QWidget *box)
{
    box->windowHandle()->close();
}

// Two devices of the same model, each at a loopback address of its own on one TCP port that
// really accepts connections, as the local driver core connects before it asks for a device.
struct TwoTcpDevices {
    QTcpServer first;
    QTcpServer second;
    bool listen()
    {
        return first.listen(QHostAddress(QStringLiteral("127.0.0.2")))
            && second.listen(QHostAddress(QStringLiteral("127.0.0.3")), first.serverPort());
    }
    QString world() const
    {
        return QStringLiteral(R"({"devices": [
            {"model": 61, "name": "ЗОРВ-Ф 01", "serial": "0000000002", "version": "3.0.12", "fiscal": true,
             "channel": {"port": 2, "ipAddress": "127.0.0.2", "ipPort": %1}},
            {"model": 61, "name": "ЗОРВ-Ф 01", "serial": "0000000003", "version": "3.0.12", "fiscal": true,
             "channel": {"port": 2, "ipAddress": "127.0.0.3", "ipPort": %1}}]})")
            .arg(first.serverPort());
    }
    QString settings() const
    {
        return QStringLiteral(R"({"Model": 61, "Port": 2, "IPAddress": "127.0.0.2", "IPPort": %1})")
            .arg(first.serverPort());
    }
};

} // namespace

Q_DECLARE_METATYPE(CloseBox)

class TestPressDuringWork : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pressWaitsForTheRunningSequence_data();
    void pressWaitsForTheRunningSequence();
    void secondPressOfTheSameButtonIsIgnored_data();
    void secondPressOfTheSameButtonIsIgnored();
    void loadingBoxStopsTheLoad_data();
    void loadingBoxStopsTheLoad();
    void closingTheLoadingBoxStopsTheLoad_data();
    void closingTheLoadingBoxStopsTheLoad();
    void secondCheckActsOnAChangedForm_data();
    void secondCheckActsOnAChangedForm();
    void pressAfterAWayOutDoesNothing_data();
    void pressAfterAWayOutDoesNothing();
};

void TestPressDuringWork::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(SimWorld::openConnections(), 0);
    QCOMPARE(leftOverWindows(), QStringList());
    QVERIFY(!QApplication::overrideCursor());
}

void TestPressDuringWork::pressWaitsForTheRunningSequence_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("during");
    QTest::addColumn<QStringList>("sequence"); // the calls of the work pressed during
    QTest::addColumn<bool>("mayStop");         // a way out stops a load before its next call
    QTest::addColumn<QStringList>("pressCalls"); // what the press then sends, after the sequence
    QTest::addColumn<int>("result");           // the dialog's end, -1 while it stays

    const QString slowLoad = QStringLiteral("a slow list load");
    const QString slowServer = QStringLiteral("a slow server load");
    const QString slowCheck = QStringLiteral("a slow check");
    // The settings text is read with its size asked first.
    const QStringList opening = QStringList{"libzorv_get_settings", "libzorv_get_settings"} + listLoad();
    const QStringList write{"libzorv_set_settings"};
    const QStringList reload = write + listLoad();
    const QStringList refresh{"libzorv_util_mapping"};
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    struct During {
        QString name;
        QStringList sequence;
        bool written;   // the work wrote to the handle, so a way out writes the opening text back
        bool stoppable; // a load, which a way out stops
        bool notice;    // the modal notice of a server's load is up
    };
    for (const During &during : {During{slowLoad, opening, false, true, false},
                                 During{slowServer, opening, false, true, true},
                                 During{slowCheck, check, true, false, false}}) {
        const QString n = QStringLiteral(" during ") + during.name;
        const QStringList restore = during.written ? write : QStringList();
        QTest::newRow(qPrintable(QStringLiteral("ОК") + n))
            << QStringLiteral("ОК") << during.name << during.sequence << false << write << accepted;
        QTest::newRow(qPrintable(QStringLiteral("Отмена") + n))
            << QStringLiteral("Отмена") << during.name << during.sequence << during.stoppable << restore << rejected;
        QTest::newRow(qPrintable(QStringLiteral("Escape") + n))
            << QStringLiteral("Escape") << during.name << during.sequence << during.stoppable << restore << rejected;
        // The notice of a server's load is modal: nothing can be typed meanwhile, and the focus
        // it takes leaves the field as it was.
        QTest::newRow(qPrintable(QStringLiteral("leaving Адрес ПК:") + n))
            << QStringLiteral("leaving Адрес ПК:") << during.name << during.sequence << false
            << (during.notice ? QStringList() : reload) << -1;
        QTest::newRow(qPrintable(QStringLiteral("the serial refresh") + n))
            << QStringLiteral("the serial refresh") << during.name << during.sequence << false << refresh << -1;
    }
}

void TestPressDuringWork::pressWaitsForTheRunningSequence()
{
    QFETCH(QString, press);
    QFETCH(QString, during);
    QFETCH(QStringList, sequence);
    QFETCH(bool, mayStop);
    QFETCH(QStringList, pressCalls);
    QFETCH(int, result);
    const bool server = during == QLatin1String("a slow server load");
    const bool checking = during == QLatin1String("a slow check");
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, server ? onServer : local));
    const QJsonObject before = heldSettings(sim);
    SimWorld::clearTrace();
    // Slow enough that the press at 100 ms always comes while the work runs.
    if (!checking)
        zorvsim_set_delay("libzorv_util_mapping", 150);
    OpenedDialog d(sim);
    if (checking) {
        QVERIFY(d.waitForLists());
        SimWorld::clearTrace();
        zorvsim_set_delay("libzorv_open", 600);
    }
    // The new server address: away from the local machine; none can be typed over the notice.
    const QString newAddress = QStringLiteral("192.0.2.10");

    AtPress at;
    const auto doPress = [&] {
        at.pressed = true;
        at.models = d.get<QComboBox>("cmbModel")->count();
        auto *box = d.dialog->findChild<QMessageBox *>(QStringLiteral("msgLoading"));
        at.loadingBox = box && box->isVisible();
        at.result = d.get<QLineEdit>("leResult")->text();
        if (press == QStringLiteral("ОК")) {
            d.get<QPushButton>("pbtnOk")->click();
        } else if (press == QStringLiteral("Отмена")) {
            d.get<QPushButton>("pbtnCancel")->click();
        } else if (press == QStringLiteral("Escape")) {
            QTest::keyClick(d.dialog, Qt::Key_Escape);
        } else if (press == QStringLiteral("leaving Адрес ПК:")) {
            auto *field = d.get<QLineEdit>("leRemoteAddr");
            field->selectAll();
            QTest::keyClicks(field, newAddress);
            emit field->editingFinished(); // what moving the focus on says
        } else {
            zorvsim_set_list_text("ComFile", portsAfter);
            QMetaObject::invokeMethod(d.dialog, "onSerialDeviceWatcherChanged");
        }
    };
    int code = -1;
    QStringList shown; // what leResult said, in order
    QObject::connect(d.get<QLineEdit>("leResult"), &QLineEdit::textChanged, d.dialog, [&](const QString &text) {
        if (!text.isEmpty())
            shown << text;
    });
    QObject::connect(d.dialog, &QDialog::finished, d.dialog, [&code](int c) { code = c; });
    QTimer::singleShot(checking ? 0 : 100, d.dialog, [&] {
        if (!checking)
            return doPress();
        QTimer::singleShot(100, d.dialog, doPress);
        d.get<QPushButton>("pbtnCheckConnection")->click();
    });
    // The work, the press and whatever the press started have all ended.
    QTRY_VERIFY_WITH_TIMEOUT(at.pressed && !d.executor.isBusy(), 10000);
    // A result handled in the wait may hand over more work (the refresh that a device change
    // during a load asked for): idle is when nothing is left after the handling, as presses see it.
    PressQueue::waitForHandle(d.executor);
    const QStringList calls = sequenceCalls(sim);
    zorvsim_set_delay("libzorv_util_mapping", 0);
    zorvsim_set_delay("libzorv_open", 0);

    // The press came while the work ran.
    if (checking)
        QCOMPARE(at.result, QStringLiteral("Проверка связи..."));
    else
        QCOMPARE(at.models, 0);
    QCOMPARE(at.loadingBox, server);

    // The core got the work's calls, then the press's: nothing in between, nothing lost.
    const QByteArray seen = calls.join(QLatin1Char(',')).toUtf8();
    QVERIFY2(calls.size() >= pressCalls.size(), seen.constData());
    const QStringList before_ = calls.mid(0, calls.size() - pressCalls.size());
    QVERIFY2(calls.mid(before_.size()) == pressCalls, seen.constData());
    if (mayStop) {
        QVERIFY2(sequence.mid(0, before_.size()) == before_, seen.constData());
        QVERIFY2(before_.size() < sequence.size(), "a way out did not stop the load");
    } else {
        QCOMPARE(before_, sequence);
    }

    // What the user then sees.
    QCOMPARE(code, result);
    if (result == QDialog::Rejected)
        QCOMPARE(heldSettings(sim), before);
    if (result == QDialog::Accepted) {
        QCOMPARE(heldSettings(sim), before); // the form, untouched, showed what was read
        if (checking) // the check's outcome came first
            QVERIFY2(shown.last().startsWith(QStringLiteral("ЗОРВ-Ф 01")), qPrintable(shown.join(QLatin1Char('|'))));
    }
    if (press == QStringLiteral("leaving Адрес ПК:")) {
        QCOMPARE(heldSettings(sim).value(QStringLiteral("RemoteServerAddr")).toString(), newAddress);
        QCOMPARE(d.get<QLabel>("lbRemoteWarning")->isVisible(), !newAddress.isEmpty());
        const QStringList ports = itemTexts(d.get<QComboBox>("cmbComFile"));
        // The server's ports, and the one the settings name, which that server does not list.
        const QString held = heldSettings(sim).value(QStringLiteral("ComFile")).toString();
        QCOMPARE(ports, (QStringList{"COM1", "COM3"}) + (held == QLatin1String("COM3") ? QStringList() : QStringList{held}));
    }
    if (press == QStringLiteral("the serial refresh")) {
        // The new list, and still the port the form held, which that list no longer names.
        auto *ports = d.get<QComboBox>("cmbComFile");
        QVERIFY2(itemTexts(ports).contains(QStringLiteral("ttyUSB7")), qPrintable(itemTexts(ports).join(' ')));
        QCOMPARE(ports->currentText(), heldSettings(sim).value(QStringLiteral("ComFile")).toString());
    }
    if (result == -1) {
        QVERIFY(d.dialog->isVisible());
        d.dialog->done(QDialog::Rejected);
    }
}

void TestPressDuringWork::secondPressOfTheSameButtonIsIgnored_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("after"); // what the core gets after the check
    QTest::addColumn<int>("result");
    QTest::newRow("Проверка связи") << QStringLiteral("pbtnCheckConnection") << QStringList() << -1;
    QTest::newRow("ОК") << QStringLiteral("pbtnOk") << QStringList{"libzorv_set_settings"} << int(QDialog::Accepted);
}

// A press already waiting is not made twice: the impatient second click does nothing more.
void TestPressDuringWork::secondPressOfTheSameButtonIsIgnored()
{
    QFETCH(QString, button);
    QFETCH(QStringList, after);
    QFETCH(int, result);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, local));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_open", 400);
    int code = -1;
    QObject::connect(d.dialog, &QDialog::finished, d.dialog, [&code](int c) { code = c; });
    int pressed = 0;
    const auto press = [&] {
        ++pressed;
        d.get<QPushButton>(qPrintable(button))->click();
    };
    QTimer::singleShot(100, d.dialog, press);
    QTimer::singleShot(200, d.dialog, press);
    d.get<QPushButton>("pbtnCheckConnection")->click();
    QTRY_VERIFY_WITH_TIMEOUT(pressed == 2 && !d.executor.isBusy(), 10000);
    PressQueue::waitForHandle(d.executor);
    zorvsim_set_delay("libzorv_open", 0);

    QCOMPARE(sequenceCalls(sim), check + after);
    QCOMPARE(code, result);
    if (result == -1)
        d.dialog->done(QDialog::Rejected);
}

void TestPressDuringWork::loadingBoxStopsTheLoad_data()
{
    QTest::addColumn<QString>("how");    // how the notice is left
    QTest::addColumn<QString>("answer"); // the answer to the question about the server
    QTest::addColumn<int>("result");
    QTest::newRow("Отмена, then Выйти") << QStringLiteral("Отмена") << QStringLiteral("Выйти") << int(QDialog::Rejected);
    QTest::newRow("Escape, then Выйти") << QStringLiteral("Escape") << QStringLiteral("Выйти") << int(QDialog::Rejected);
    QTest::newRow("Отмена, then Локальный ПК") << QStringLiteral("Отмена") << QStringLiteral("Локальный ПК") << -1;
}

void TestPressDuringWork::loadingBoxStopsTheLoad()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(int, result);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onServer));
    const QJsonObject before = heldSettings(sim);
    SimWorld::clearTrace();
    // A server that takes its time over every list.
    zorvsim_set_delay("libzorv_util_mapping", 300);
    OpenedDialog d(sim);

    int listsAtStop = -1;
    const auto cursor = [] { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; };
    int cursorWhileStopping = -1;
    int cursorAtQuestion = -1;
    ModalDriver::whenModalNamed(QStringLiteral("msgLoading"), [&](QWidget *box) {
        // Once a list or two have come.
        QTest::qWait(450);
        listsAtStop = sim.calls(QStringLiteral("libzorv_util_mapping")).size();
        if (how == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            ModalDriver::clickButton(QStringLiteral("pbtnStopLoading"))(box);
        cursorWhileStopping = cursor(); // the call in flight still runs
    });
    ModalDriver::SeenBox question;
    ModalDriver::whenModalNamed(QStringLiteral("msgServerError"), [&](QWidget *box) {
        zorvsim_set_delay("libzorv_util_mapping", 0);
        cursorAtQuestion = cursor();
        ModalDriver::recordAndClick(&question, answer)(box);
    });
    int code = -1;
    QObject::connect(d.dialog, &QDialog::finished, d.dialog, [&code](int c) { code = c; });
    QTRY_VERIFY_WITH_TIMEOUT(ModalDriver::allActionsRun() && !d.executor.isBusy(), 10000);
    PressQueue::waitForHandle(d.executor);
    zorvsim_set_delay("libzorv_util_mapping", 0);

    // The load asked for no list after the stop but the one in flight, which was waited for.
    const QStringList calls = sequenceCalls(sim);
    const int serverLists = int(calls.indexOf(QStringLiteral("libzorv_set_settings")) < 0
                                    ? calls.count(QStringLiteral("libzorv_util_mapping"))
                                    : calls.mid(0, calls.indexOf(QStringLiteral("libzorv_set_settings")))
                                          .count(QStringLiteral("libzorv_util_mapping")));
    QVERIFY2(listsAtStop >= 1 && serverLists <= listsAtStop + 1, qPrintable(calls.join(QLatin1Char(','))));
    QVERIFY(serverLists < 9);
    QCOMPARE(cursorWhileStopping, int(Qt::BusyCursor));
    QCOMPARE(cursorAtQuestion, -1);
    // The user is asked what to do about the server, as for one that cannot be reached.
    QCOMPARE(question.title, QStringLiteral("Ошибка"));
    QVERIFY2(question.text.startsWith(QStringLiteral("Не удалось получить настройки от сервера <192.0.2.10>")),
             qPrintable(question.text));
    QCOMPARE(code, result);
    if (result == QDialog::Rejected) {
        QCOMPARE(heldSettings(sim), before);
        QCOMPARE(calls.mid(calls.size() - 1), QStringList{"libzorv_util_mapping"}); // nothing written
    } else {
        // The local machine's lists, from a load after the address was written.
        QCOMPARE(calls.mid(calls.indexOf(QStringLiteral("libzorv_set_settings"))),
                 QStringList{"libzorv_set_settings"} + listLoad());
        QCOMPARE(heldSettings(sim).value(QStringLiteral("RemoteServerAddr")).toString(), QString());
        QCOMPARE(itemTexts(d.get<QComboBox>("cmbComFile")), (QStringList{"ttyS0", "ttyS1", "ttyUSB0"}));
        d.dialog->done(QDialog::Rejected);
    }
}

void TestPressDuringWork::closingTheLoadingBoxStopsTheLoad_data()
{
    QTest::addColumn<CloseBox>("closeBox");
    QTest::newRow("its title bar") << CloseBox(&sendCloseEvent);
    QTest::newRow("Alt+F4") << CloseBox(&requestWindowClose);
}

// The box's close is its "Отмена": the load asks for no further list, and the user is asked
// about the server.
void TestPressDuringWork::closingTheLoadingBoxStopsTheLoad()
{
    QFETCH(CloseBox, closeBox);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, onServer));
    const QJsonObject before = heldSettings(sim);
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_util_mapping", 300);
    OpenedDialog d(sim);

    int listsAtClose = -1;
    bool hidden = false;
    ModalDriver::whenModalNamed(QStringLiteral("msgLoading"), [&](QWidget *box) {
        QVERIFY(QTest::qWaitFor([&] { return !sim.calls(QStringLiteral("libzorv_util_mapping")).isEmpty(); }));
        listsAtClose = sim.calls(QStringLiteral("libzorv_util_mapping")).size();
        closeBox(box);
        hidden = !box->isVisible();
    });
    ModalDriver::SeenBox question;
    ModalDriver::whenModalNamed(QStringLiteral("msgServerError"), ModalDriver::recordAndClick(&question, QStringLiteral("Выйти")));
    int code = -1;
    QObject::connect(d.dialog, &QDialog::finished, d.dialog, [&code](int c) { code = c; });
    QTRY_VERIFY_WITH_TIMEOUT(ModalDriver::allActionsRun() && !d.executor.isBusy(), 10000);
    PressQueue::waitForHandle(d.executor);
    zorvsim_set_delay("libzorv_util_mapping", 0);

    QVERIFY(hidden);
    const QStringList calls = sequenceCalls(sim);
    const int lists = int(calls.count(QStringLiteral("libzorv_util_mapping")));
    // The list in flight at the close was the last one asked for.
    QVERIFY2(listsAtClose >= 1 && lists <= listsAtClose + 1 && lists < 9, qPrintable(calls.join(',')));
    QVERIFY2(question.text.startsWith(QStringLiteral("Не удалось получить настройки от сервера <192.0.2.10>")),
             qPrintable(question.text));
    QCOMPARE(code, int(QDialog::Rejected));
    QCOMPARE(heldSettings(sim), before);
}

void TestPressDuringWork::secondCheckActsOnAChangedForm_data()
{
    QTest::addColumn<QString>("typed");   // typed over the address while the first check runs
    QTest::addColumn<int>("checks");      // connections the driver core opened
    QTest::addColumn<QString>("shown");   // the result line at the end
    QTest::addColumn<QString>("written"); // the address the driver core holds
    QTest::newRow("another address: the second check acts on it")
        << QStringLiteral("127.0.0.3") << 2 << QStringLiteral("ЗОРВ-Ф 01, №0000000003, версия: 3.0.12, ФИСК.")
        << QStringLiteral("127.0.0.3");
    QTest::newRow("the same address typed again: the second press is a repeat")
        << QStringLiteral("127.0.0.2") << 1 << QStringLiteral("ЗОРВ-Ф 01, №0000000002, версия: 3.0.12, ФИСК.")
        << QStringLiteral("127.0.0.2");
}

void TestPressDuringWork::secondCheckActsOnAChangedForm()
{
    QFETCH(QString, typed);
    QFETCH(int, checks);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    TwoTcpDevices devices;
    QVERIFY(devices.listen());
    SimWorld sim(devices.world());
    QVERIFY(setHandleSettings(sim, devices.settings()));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    QCOMPARE(d.get<QLineEdit>("leIPAddress")->text(), QStringLiteral("127.0.0.2"));
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_open", 400);
    bool pressedDuringTheFirst = false;
    QTimer::singleShot(100, d.dialog, [&] {
        auto *address = d.get<QLineEdit>("leIPAddress");
        address->setFocus();
        address->selectAll();
        QTest::keyClicks(address, typed);
        pressedDuringTheFirst = d.executor.isBusy();
        QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
    });
    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(pressedDuringTheFirst && !d.executor.isBusy(), 10000);
    PressQueue::waitForHandle(d.executor);
    zorvsim_set_delay("libzorv_open", 0);

    QCOMPARE(int(sequenceCalls(sim).count(QStringLiteral("libzorv_open"))), checks);
    QCOMPARE(d.get<QLineEdit>("leResult")->text(), shown);
    QCOMPARE(heldSettings(sim).value(QStringLiteral("IPAddress")).toString(), written);
    d.dialog->done(QDialog::Rejected);
}

// Отмена waits for the call in flight before it writes the opening settings back; a button
// pressed meanwhile comes after the way out and does nothing: no write, no device, no window.
void TestPressDuringWork::pressAfterAWayOutDoesNothing_data()
{
    QTest::addColumn<QString>("button");
    for (const char *button : {"pbtnOk", "pbtnCheckConnection", "pbtnEcrParams", "pbtnPortsWithDvcSearch", "pbtnAbout"})
        QTest::newRow(button) << QString::fromLatin1(button);
}

void TestPressDuringWork::pressAfterAWayOutDoesNothing()
{
    QFETCH(QString, button);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, local));
    const QJsonObject before = heldSettings(sim);
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_util_mapping", 300);
    OpenedDialog d(sim);
    int code = -1;
    QObject::connect(d.dialog, &QDialog::finished, d.dialog, [&code](int c) { code = c; });
    bool pressedDuringTheWayOut = false;
    QTimer::singleShot(100, d.dialog, [&] {
        QTimer::singleShot(50, d.dialog, [&] {
            pressedDuringTheWayOut = d.dialog->isVisible() && d.executor.isBusy();
            d.get<QPushButton>(qPrintable(button))->click();
        });
        d.get<QPushButton>("pbtnCancel")->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(code != -1 && !d.executor.isBusy(), 10000);
    PressQueue::waitForHandle(d.executor);
    zorvsim_set_delay("libzorv_util_mapping", 0);

    QVERIFY(pressedDuringTheWayOut);
    QCOMPARE(code, int(QDialog::Rejected));
    QCOMPARE(heldSettings(sim), before);
    const QStringList calls = sequenceCalls(sim);
    QVERIFY2(!calls.contains(QStringLiteral("libzorv_set_settings")), qPrintable(calls.join(',')));
    QVERIFY2(!calls.contains(QStringLiteral("libzorv_open")), qPrintable(calls.join(',')));
}

QTEST_MAIN(TestPressDuringWork)
#include "tst_press_during_work.moc"
