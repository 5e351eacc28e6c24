// The properties window on a screen lower than its content, on a real X server under a window
// manager: the frame it draws counts in the height the window is given.
#include "WindowFitCheck.h"
#include "support/VirtualDisplay.h"

class TestWindowFitSmallScreenFramed : public QObject
{
    Q_OBJECT

private slots:
    void shrinksToTheScreenWithItsFrameAndScrolls() { WindowFitCheck::checkFit(false, true); }
};

int main(int argc, char **argv)
{
    VirtualDisplay display("800x600x24", VirtualDisplay::Manager::Openbox);
    if (!display.isRunning()) {
        std::printf("SKIP: %s\n", qPrintable(display.why()));
        return kDisplayUnavailableExitCode;
    }
    QApplication app(argc, argv);
    TestWindowFitSmallScreenFramed test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_fit_small_screen_framed.moc"
