// The properties window on a screen that holds it whole, on a real X server under a window
// manager.
#include "WindowFitCheck.h"
#include "support/VirtualDisplay.h"

class TestWindowFitLargeScreen : public QObject
{
    Q_OBJECT

private slots:
    void keepsItsContentHeightCentred() { WindowFitCheck::checkFit(true, true); }
};

int main(int argc, char **argv)
{
    VirtualDisplay display("1280x1024x24", VirtualDisplay::Manager::Openbox);
    if (!display.isRunning()) {
        std::printf("SKIP: %s\n", qPrintable(display.why()));
        return kDisplayUnavailableExitCode;
    }
    QApplication app(argc, argv);
    TestWindowFitLargeScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_fit_large_screen.moc"
