// The exported entry point inside a Qt host: parents, library paths, results.
#include <zorv10/zorv10_gui.h>

#include "search/SearchThreads.h"
#include "settings/ZorvSettingsDialog.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QtTest>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Runs the entry point inside a Qt host. The call blocks in the dialog's modal loop, so a test
// that brings the dialog up first hands ModalDriver a callback, which works the widgets and closes
// the dialog from within. What the callback saw is kept in locals of the test and mostly compared
// after the call returns.
class TestEntryPoint : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nullHandleDoesNothing();
    void addsLibraryPathsSkippingEmptyPieces();
    void parents_data();
    void parents();
    void resultFollowsTheButton_data();
    void resultFollowsTheButton();
    void parentDeletedWhileUp_data();
    void parentDeletedWhileUp();
    void settingsNotPutBackReturnsMinusOne();
    void searchLeftRunningHasEndedWhenTheCallReturns();
    void latinLayoutMnemonicsWhileUpOnly();
};

// QtTest runs this after each test function and data row, failed ones included. Dropping leftover
// callbacks and waiting for windows to go keeps one test's dialog out of the next.
void TestEntryPoint::cleanup()
{
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestEntryPoint::nullHandleDoesNothing()
{
    // A folder that exists, because Qt ignores library paths that do not: an unchanged list then
    // shows that the null handle was refused before the paths were looked at.
    QTemporaryDir dir;
    const QStringList before = QCoreApplication::libraryPaths();
    QCOMPARE(libzorv_gui_show_properties(nullptr, 2, nullptr, dir.path().toUtf8().constData()), -1);
    QCOMPARE(QCoreApplication::libraryPaths(), before);
}

void TestEntryPoint::addsLibraryPathsSkippingEmptyPieces()
{
    SimWorld world;
    QTemporaryDir first;
    QTemporaryDir second;
    const QStringList before = QCoreApplication::libraryPaths();
    // Three pieces, the middle one empty: only the two folders may be added, hence before.size() +
    // 2 below.
    const QByteArray paths = (first.path() + QStringLiteral(";;") + second.path()).toUtf8();

    ModalDriver::whenModal(ModalDriver::clickButton(QStringLiteral("pbtnCancel")));
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 2, nullptr, paths.constData()), 1);

    const QStringList added = QCoreApplication::libraryPaths();
    QCOMPARE(added.size(), before.size() + 2);
    // Qt stores library paths in canonical form, and the temporary folder may lie behind a
    // symbolic link.
    QVERIFY(added.contains(QDir(first.path()).canonicalPath()));
    QVERIFY(added.contains(QDir(second.path()).canonicalPath()));

    ModalDriver::whenModal(ModalDriver::clickButton(QStringLiteral("pbtnCancel")));
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 2, nullptr, ""), 1);
    // Library paths belong to the whole process: those of the first call are still there, and the
    // second call adds none.
    QCOMPARE(QCoreApplication::libraryPaths(), added);
}

void TestEntryPoint::parents_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<bool>("parentedToWidget");
    QTest::newRow("mode 1 takes the widget") << 1 << true << true;
    // The host is passed here but must not become the parent, so the expected parent is null
    // although withParent is true.
    QTest::newRow("mode 2 ignores the parent") << 2 << true << false;
    QTest::newRow("mode 0 without a window is top-level") << 0 << false << false;
    QTest::newRow("mode 1 without a widget is top-level") << 1 << false << false;
}

void TestEntryPoint::parents()
{
    QFETCH(int, mode);
    QFETCH(bool, withParent);
    QFETCH(bool, parentedToWidget);
    SimWorld world;
    QWidget host;
    host.show();
    // A marker that is neither null nor the host and is never dereferenced. If the callback did
    // not run, the comparison fails in the top-level rows as well as in the parented one.
    QWidget *seenParent = reinterpret_cast<QWidget *>(1);
    QApplication *app = qApp;
    const QString appName = QCoreApplication::applicationName();
    QPixmap hostPicture(16, 16);
    hostPicture.fill(Qt::red);
    const QIcon hostIcon(hostPicture);
    // Set before the call so that the dialog has a host icon to take over. A widget without an
    // icon of its own reports the application's, so equal cache keys below show that the dialog
    // set none.
    QApplication::setWindowIcon(hostIcon);
    qint64 seenIcon = 0;

    ModalDriver::whenModal([&](QWidget *modal) {
        seenParent = modal->parentWidget();
        seenIcon = modal->windowIcon().cacheKey();
        ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(modal);
    });
    QCOMPARE(libzorv_gui_show_properties(world.handle(), mode, withParent ? &host : nullptr, nullptr), 1);
    QCOMPARE(seenParent, parentedToWidget ? &host : nullptr);
    // The host's application object is used as it is, and its windows look like its own.
    QCOMPARE(qApp, app);
    QCOMPARE(QCoreApplication::applicationName(), appName);
    QCOMPARE(seenIcon, hostIcon.cacheKey());
    QCOMPARE(QApplication::windowIcon().cacheKey(), hostIcon.cacheKey());
}

void TestEntryPoint::resultFollowsTheButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("modelAfter");
    QTest::newRow("ОК writes and returns 0") << QStringLiteral("pbtnOk") << 0 << 62;
    QTest::newRow("Отмена restores and returns 1") << QStringLiteral("pbtnCancel") << 1 << 61;
    // No button name stands for the Escape key; the test branches on that.
    QTest::newRow("Escape returns 1") << QString() << 1 << 61;
}

// The handle starts at model 61 and the dialog selects 62. ОК must leave 62 in the handle; Отмена
// and Escape must leave 61, so a lost write and a missing restore both show up.
void TestEntryPoint::resultFollowsTheButton()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(int, modelAfter);
    SimWorld world;
    const std::wstring text = LR"({"Model": 61})";
    QVERIFY(libzorv_set_settings(world.handle(), text.c_str()) >= 0);

    ModalDriver::whenModal([&](QWidget *dialog) {
        auto *model = dialog->findChild<QComboBox *>(QStringLiteral("cmbModel"));
        // Waits for the list to be filled: in an empty one findData gives -1, and setting that
        // index would select nothing.
        QTRY_VERIFY(model->count() > 0);
        // Looked up by the key stored with the item, which is text, so the order of the models
        // does not matter.
        model->setCurrentIndex(model->findData(QStringLiteral("62")));
        if (button.isEmpty())
            ModalDriver::pressEscape()(dialog);
        else
            ModalDriver::clickButton(button)(dialog);
    });
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 2, nullptr, nullptr), result);
    QCOMPARE(world.setting(QStringLiteral("Model")), QString::number(modelAfter));
}

void TestEntryPoint::parentDeletedWhileUp_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("nothing written") << QStringLiteral("idle");
    QTest::newRow("after a check") << QStringLiteral("after a check");
    QTest::newRow("while a check waits for the device") << QStringLiteral("during a check");
}

// A Qt host may delete its window, and with it our dialog's parent, while the dialog is up, even
// while it waits for the driver core: the call still returns as when the dialog is left without
// ОК, and what the dialog wrote is undone.
void TestEntryPoint::parentDeletedWhileUp()
{
    QFETCH(QString, when);
    SimWorld world;
    const std::wstring text = LR"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0"})";
    QVERIFY(libzorv_set_settings(world.handle(), text.c_str()) >= 0);
    const QString before = world.settingsJson();
    // Forgets the set-up's own libzorv_set_settings, so that the one looked for after the check
    // can only be the dialog's.
    SimWorld::clearTrace();
    // On the heap because the callback deletes it. The QPointers turn null when their widgets die,
    // which is how the test sees afterwards that both are gone.
    QPointer<QWidget> host = new QWidget;
    host->show();
    QPointer<QWidget> dialogSeen;
    ModalDriver::whenModal([&](QWidget *dialog) {
        dialogSeen = dialog;
        auto *model = dialog->findChild<QComboBox *>(QStringLiteral("cmbModel"));
        QTRY_VERIFY(model->count() > 0);
        if (when == QStringLiteral("idle")) {
            // Takes the dialog along as its child, so the callback must return without touching
            // dialog or model again.
            delete host;
            return;
        }
        // An edit, so that what the check writes differs from what the handle held.
        model->setCurrentIndex(model->findData(QStringLiteral("62")));
        if (when == QStringLiteral("during a check")) {
            // The delay of 400 outlasts the timer's 100 ms, so the host is deleted while the click
            // below is still waiting for the open. From then on dialog and model dangle; only host
            // and world may be used after the click.
            zorvsim_set_delay("libzorv_open", 400);
            QTimer::singleShot(100, [&host] { delete host; });
        }
        ModalDriver::clickButton(QStringLiteral("pbtnCheckConnection"))(dialog);
        QVERIFY(!world.calls(QStringLiteral("libzorv_set_settings")).isEmpty());
        // In the row that deletes during the check, host is already null here and the delete does
        // nothing.
        delete host;
    });
    // Mode 1 makes the host the dialog's parent; without that, deleting the host would leave the
    // dialog up.
    const int result = libzorv_gui_show_properties(world.handle(), 1, host, nullptr);
    // Reset before the first comparison: a failing one leaves the function at once, and the delay
    // would slow down later tests.
    zorvsim_set_delay("libzorv_open", 0);
    QCOMPARE(result, 1);
    QVERIFY(host.isNull());
    QVERIFY(dialogSeen.isNull());
    QCOMPARE(world.settingsJson(), before);
    QCOMPARE(SimWorld::openConnections(), 0);
}

// A driver core that refuses, twice, the settings it held at opening leaves the handle with what
// the dialog wrote: the host must not hear "nothing changed".
void TestEntryPoint::settingsNotPutBackReturnsMinusOne()
{
    SimWorld world;
    const std::wstring text = LR"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0"})";
    QVERIFY(libzorv_set_settings(world.handle(), text.c_str()) >= 0);
    QString firstRefusal;
    bool stayedAfterFirst = false;
    ModalDriver::whenModal([&](QWidget *dialog) {
        auto *model = dialog->findChild<QComboBox *>(QStringLiteral("cmbModel"));
        QTRY_VERIFY(model->count() > 0);
        model->setCurrentIndex(model->findData(QStringLiteral("62")));
        ModalDriver::clickButton(QStringLiteral("pbtnCheckConnection"))(dialog); // writes the form
        // Armed only after the check, whose own write has to succeed for there to be something to
        // put back.
        zorvsim_fail("libzorv_set_settings", 5, "Отказ", 1, -1);
        ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(dialog);
        firstRefusal = dialog->findChild<QLineEdit *>(QStringLiteral("leResult"))->text();
        stayedAfterFirst = dialog->isVisible();
        // The dialog is still up after the first refusal, so it takes a second click to leave it.
        ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(dialog);
    });
    QString said;
    Qt::TextFormat format = Qt::AutoText;
    // Registered by name before the call, because the box opens within the second click, while the
    // dialog's callback is still running.
    ModalDriver::whenModalNamed(QStringLiteral("msgNotPutBack"), [&](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        said = box->text();
        // The text carries the driver's own words; as plain text, markup in them is shown rather
        // than interpreted.
        format = box->textFormat();
        box->buttons().first()->click();
    });
    const int result = libzorv_gui_show_properties(world.handle(), 2, nullptr, nullptr);
    zorvsim_fail("libzorv_set_settings", 0, "", 1, 0);

    // Code and text are the ones handed to zorvsim_fail: 5 and Отказ give "[5] Отказ".
    const QString expected = QStringLiteral("Не удалось вернуть прежние настройки драйвера: [5] Отказ");
    QCOMPARE(firstRefusal, expected);
    QVERIFY(stayedAfterFirst);
    QCOMPARE(said, expected);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(result, -1);
    QCOMPARE(world.setting(QStringLiteral("Model")), QStringLiteral("62")); // what the check wrote
}


// A search left while it probes: its routine still holds the port until its probe ends, and the
// host gets its call back only once that has happened, with no handle of ours left.
void TestEntryPoint::searchLeftRunningHasEndedWhenTheCallReturns()
{
    SimWorld world(QStringLiteral(R"({"lists": {"Port": [{"key": "0", "description": "COM-порт"}],
        "ExistedComFiles": [{"key": "/dev/ttyS0", "description": "ttyS0"}]},
        "serialPorts": [{"name": "/dev/ttyS0", "state": "free"}]})"));
    // Longer than the 100 ms the second callback waits before Escape, so the search is left while
    // its open is still under way.
    zorvsim_set_delay("libzorv_open", 500);
    bool probing = false;
    // One callback for each nested dialog, outer first. The click on pbtnPortsWithDvcSearch
    // returns only when the search dialog has closed, so pbtnCancel is clicked after the second
    // callback is through.
    ModalDriver::whenModal({[](QWidget *dialog) {
                                ModalDriver::clickButton(QStringLiteral("pbtnPortsWithDvcSearch"))(dialog);
                                ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(dialog);
                            },
                            [&probing](QWidget *search) {
                                ModalDriver::clickButton(QStringLiteral("pbtnSearch"))(search);
                                probing = QTest::qWaitFor([] { return searchThreadPool().activeThreadCount() > 0; }, 5000);
                                QTest::qWait(100); // inside the routine's first open
                                ModalDriver::pressEscape()(search);
                            }});
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 2, nullptr, nullptr), 1);
    // Sampled straight after the return: waiting for the pool first would hide a routine that
    // outlived the call.
    const int stillRunning = searchThreadPool().activeThreadCount();
    const int liveHandles = zorvsim_live_handles();
    zorvsim_set_delay("libzorv_open", 0);
    // Lets a routine that did outlive the call finish before a failing check ends the test and its
    // world.
    searchThreadPool().waitForDone(10000);

    // Without a search that really started, zero running threads would prove nothing.
    QVERIFY(probing);
    QCOMPARE(stillRunning, 0);
    QCOMPARE(liveHandles, 1); // the host's own
    QCOMPARE(SimWorld::openConnections(), 0);
}

// Under a Latin layout Alt+V is the dialog's Alt+М while it is up; the host's own field gets the
// key as Qt gives it, before and after.
void TestEntryPoint::latinLayoutMnemonicsWhileUpOnly()
{
    SimWorld world;
    QLineEdit host;
    host.show();
    QString focusAfter;
    QString pathAfter;
    ModalDriver::whenModal([&](QWidget *dialog) {
        auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("leScriptsPath"));
        path->setText(QStringLiteral("/opt/s"));
        path->setFocus();
        // The key that types V on a Latin layout types М on the Russian one. As a mnemonic it must
        // move the focus from the path field to cmbModel and leave the path without an added "v".
        QTest::keyClick(path, Qt::Key_V, Qt::AltModifier);
        focusAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        pathAfter = path->text();
        ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(dialog);
    });
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 1, &host, nullptr), 1);
    QCOMPARE(focusAfter, QStringLiteral("cmbModel"));
    QCOMPARE(pathAfter, QStringLiteral("/opt/s"));
    // The host needs the focus back before it gets the key. Its "v" then shows that Alt+V is no
    // longer turned into a mnemonic once the call is over.
    QApplication::setActiveWindow(&host);
    QVERIFY(QTest::qWaitForWindowActive(&host));
    QTest::keyClick(&host, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(host.text(), QStringLiteral("v"));
}

// Makes the QApplication before the tests run, so the entry point finds a Qt host here.
QTEST_MAIN(TestEntryPoint)
#include "tst_entry_point.moc"
