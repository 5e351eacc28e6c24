// Every window on a 1024 × 600 at 100 % screen.
#include "support/ScreenFitTest.h"

int main(int argc, char **argv)
{
    return ScreenFitTest::run(argc, argv, "1024x600x24", "1");
}
