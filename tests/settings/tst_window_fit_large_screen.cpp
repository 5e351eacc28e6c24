// The properties window on a screen that holds it whole, on a real X server.
#include "WindowFitCheck.h"
#include "support/VirtualDisplay.h"

class TestWindowFitLargeScreen : public QObject
{
    Q_OBJECT

private slots:
    void keepsItsContentHeightCentred() { WindowFitCheck::checkFit(true); }
};

int main(int argc, char **argv)
{
    VirtualDisplay display;
    if (!display.isRunning()) {
        std::printf("SKIP: no X server (Xvfb) could be started\n");
        return 0;
    }
    QApplication app(argc, argv);
    TestWindowFitLargeScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_fit_large_screen.moc"
