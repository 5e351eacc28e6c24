// Every window on a 1920 × 1080 at 200 % (960 × 540 logical) screen.
#include "support/ScreenFitTest.h"

int main(int argc, char **argv)
{
    return ScreenFitTest::run(argc, argv, "1920x1080x24", "2");
}
