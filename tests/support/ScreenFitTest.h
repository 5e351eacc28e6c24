// Every window on a screen of one size and scale: the window lies inside the screen's available
// area and its actions are in view without scrolling. Run by one small program per screen.
#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

class ScreenFitTest : public QObject
{
    Q_OBJECT

public:
    // Starts Xvfb with one screen ("WIDTHxHEIGHTxDEPTH") and a window manager on it, sets Qt's
    // scale factor ("1", "2"), and runs the test there; without Xvfb or the window manager it
    // says so and passes.
    static int run(int argc, char **argv, const char *screen, const char *scale);

    // The named widgets of the window that are hidden, cut off by a parent (a scroll area that
    // would have to scroll) or outside the screen's available area, and "frame of" the window
    // when the frame the window manager drew is; given time to settle (the window manager
    // answers a move or a resize a moment later).
    static QStringList outOfView(QWidget *window, const QStringList &names);

private slots:
    void cleanup();
    void propertiesDialog();
    void searchDialog();
    void parametersDialog_data();
    void parametersDialog();
    void aboutDialog();
    void clicheDialogs();
    void messageBoxes();
};
