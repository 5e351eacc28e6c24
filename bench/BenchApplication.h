// The application every bench runs in: the offscreen platform unless one is named, and without
// its size-hint warnings.
#pragma once

#include "QuietOffscreen.h"

#include <QApplication>

class BenchApplication : public QApplication
{
public:
    BenchApplication(int &argc, char **argv) : QApplication((offscreenUnlessNamed(), argc), argv)
    {
        quietOffscreen();
    }

private:
    // Runs before QApplication's constructor, which picks the platform.
    static void offscreenUnlessNamed()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};
