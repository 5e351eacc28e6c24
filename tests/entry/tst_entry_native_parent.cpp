// The entry point under a parent window of the host (native or Qt), on a real X server.
#include <zorv10/zorv10_gui.h>

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "support/VirtualDisplay.h"

#include <QtTest>
#include <QScreen>
#include <QWindow>

// Opens the properties dialog through the library's entry point over a host window and checks
// where it appears. The call returns only once the dialog is closed, so each test first registers
// a whenModal callback that measures the open dialog and then clicks pbtnCancel; the checks follow
// after the call. The second argument tells how the parent is to be read: 0 goes with a native
// window id, 1 with a QWidget pointer.
class TestEntryNativeParent : public QObject
{
    Q_OBJECT

private slots:
    void nativeParentMakesTheDialogItsTransientChild_data();
    void nativeParentMakesTheDialogItsTransientChild();
    void qtParentCentresTheDialogOverItsWindow_data();
    void qtParentCentresTheDialogOverItsWindow();
};

void TestEntryNativeParent::nativeParentMakesTheDialogItsTransientChild_data()
{
    QTest::addColumn<QRect>("hostGeometry");
    QTest::addColumn<bool>("centred");
    // The screen is 1280 x 1024.
    QTest::newRow("centred over a parent in the middle") << QRect(240, 212, 800, 600) << true;
    // The dialog centred on such a small corner window could reach past the screen's edge, so this
    // row checks only that the frame stays on the screen.
    QTest::newRow("kept on the screen beside a parent in a corner") << QRect(0, 0, 400, 300) << false;
}

void TestEntryNativeParent::nativeParentMakesTheDialogItsTransientChild()
{
    QFETCH(QRect, hostGeometry);
    QFETCH(bool, centred);
    SimWorld world;
    QWidget host;
    host.setGeometry(hostGeometry);
    host.show();
    // The id travels as a bare pointer-sized value, so the library gets no QWidget to work from.
    const WId nativeParent = host.winId();
    WId transientFor = 0;
    bool modal = false;
    QPoint offCentre;
    QRect frame;
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    ModalDriver::whenModal([&](QWidget *dialog) {
        QWindow *window = dialog->windowHandle();
        // Without a window or a transient parent the id stays 0, and the comparison below fails
        // instead of the callback crashing.
        if (window && window->transientParent())
            transientFor = window->transientParent()->winId();
        modal = dialog->isModal();
        // Taken while the dialog is still open, and from the frames of both windows so that
        // decorations count alike.
        offCentre = dialog->frameGeometry().center() - host.frameGeometry().center();
        frame = dialog->frameGeometry();
        ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(dialog);
    });
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 0, reinterpret_cast<void *>(nativeParent), nullptr), 1);
    QCOMPARE(transientFor, nativeParent);
    QVERIFY(modal);
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(frame));
    // The tolerance absorbs rounding of odd sizes: an offset of 1, 2 sums to 3 and passes, 2, 2
    // sums to 4 and does not.
    if (centred)
        QVERIFY2(offCentre.manhattanLength() < 4, "the dialog is centred over its native parent");
}

// The first host window has its centre at about 489, 534, while the screen's is near 639, 511. The
// 150 pixels between them across make a dialog centred on the screen fail the check.
void TestEntryNativeParent::qtParentCentresTheDialogOverItsWindow_data()
{
    QTest::addColumn<QRect>("hostGeometry");
    QTest::addColumn<bool>("centred");
    // The screen is 1280 x 1024; centred on it the dialog would be well away from these.
    QTest::newRow("over a window placed off-centre") << QRect(40, 50, 900, 970) << true;
    QTest::newRow("kept on the screen beside a window in a corner") << QRect(0, 0, 400, 300) << false;
}

void TestEntryNativeParent::qtParentCentresTheDialogOverItsWindow()
{
    QFETCH(QRect, hostGeometry);
    QFETCH(bool, centred);
    SimWorld world;
    QWidget host;
    host.setGeometry(hostGeometry);
    // The parent the host passes is a widget inside its window, away from the window's centre.
    auto *parent = new QWidget(&host);
    // Its centre is near 20, 15 in the window, so a dialog centred on the widget itself would miss
    // the window's centre by far.
    parent->setGeometry(0, 0, 40, 30);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QPoint offCentre;
    QRect frame;

    ModalDriver::whenModal([&](QWidget *dialog) {
        offCentre = dialog->frameGeometry().center() - host.frameGeometry().center();
        frame = dialog->frameGeometry();
        ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(dialog);
    });
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 1, parent, nullptr), 1);
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(frame));
    if (centred)
        QVERIFY2(offCentre.manhattanLength() < 4, qPrintable(QStringLiteral("%1, %2 off").arg(offCentre.x()).arg(offCentre.y())));
}

int main(int argc, char **argv)
{
    // Has to come before QApplication, which connects to the X server as it is constructed, and
    // has to outlive it.
    VirtualDisplay display;
    if (!display.isRunning()) {
        std::printf("SKIP: no X server (Xvfb) could be started for native windows\n");
        return kDisplayUnavailableExitCode;
    }
    QApplication app(argc, argv);
    TestEntryNativeParent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry_native_parent.moc"
