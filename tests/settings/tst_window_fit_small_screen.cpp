// The properties window on a screen lower than its content (the offscreen screen is 800 x 600).
#include "WindowFitCheck.h"

class TestWindowFitSmallScreen : public QObject
{
    Q_OBJECT

private slots:
    void shrinksToTheScreenAndScrolls() { WindowFitCheck::checkFit(false); }
};

QTEST_MAIN(TestWindowFitSmallScreen)
#include "tst_window_fit_small_screen.moc"
