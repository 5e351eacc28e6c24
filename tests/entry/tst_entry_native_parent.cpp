// The entry point under a native parent window of the host, on a real X server.
#include <zorv10/zorv10_gui.h>

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "support/VirtualDisplay.h"

#include <QtTest>
#include <QWindow>

class TestEntryNativeParent : public QObject
{
    Q_OBJECT

private slots:
    void nativeParentMakesTheDialogItsTransientChild();
};

void TestEntryNativeParent::nativeParentMakesTheDialogItsTransientChild()
{
    SimWorld world;
    QWidget host;
    host.resize(800, 600);
    host.show();
    const WId nativeParent = host.winId();
    WId transientFor = 0;
    bool modal = false;
    QPoint offCentre;
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    ModalDriver::whenModal([&](QWidget *dialog) {
        QWindow *window = dialog->windowHandle();
        if (window && window->transientParent())
            transientFor = window->transientParent()->winId();
        modal = dialog->isModal();
        offCentre = dialog->frameGeometry().center() - host.frameGeometry().center();
        ModalDriver::clickButton(QStringLiteral("pbtnCancel"))(dialog);
    });
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 0, reinterpret_cast<void *>(nativeParent), nullptr), 1);
    QCOMPARE(transientFor, nativeParent);
    QVERIFY(modal);
    QVERIFY2(offCentre.manhattanLength() < 40, "the dialog is centred over its native parent");
}

int main(int argc, char **argv)
{
    VirtualDisplay display;
    if (!display.isRunning()) {
        std::printf("SKIP: no X server (Xvfb) could be started for native windows\n");
        return 0;
    }
    QApplication app(argc, argv);
    TestEntryNativeParent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry_native_parent.moc"
