// The application object the library makes for a host without Qt, on a real X server: its
// name reaches the window system as the window class, its windows show the logo.
#include <zorv10/zorv10_gui.h>

#include "about/DialogAbout.h"
#include "support/HostWithoutQt.h"
#include "support/SimWorld.h"
#include "support/VirtualDisplay.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QProcess>
#include <QPushButton>
#include <cstdio>

namespace {

int failures = 0;
int passes = 0;

// Counts a failure and goes on, so one run reports the outcome of the checks after it too; main
// turns the count into the exit code.
void check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    // The conditional yields the counter itself, not a copy, so the increment lands on the chosen
    // one.
    ++(condition ? passes : failures);
}

// The WM_CLASS property of a window as xprop prints it.
QString windowClass(WId window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_CLASS")});
    // False also when xprop could not be started; the empty string then fails the class comparison
    // in main.
    if (!xprop.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

// Filled inside the dialog's modal loop and compared once the call has returned. The defaults are
// the failing answers, so a callback that never ran cannot pass: applicationIconSet starts true
// because main wants it false.
struct Seen {
    QString windowClass;
    QString applicationName;
    bool applicationIconSet = true;
    bool dialogShowsLogo = false;
    bool childDialogShowsIt = false;
};

} // namespace

int main()
{
    VirtualDisplay display;
    if (!display.isRunning()) {
        std::printf("SKIP: no X server (Xvfb) could be started for native windows\n");
        return kDisplayUnavailableExitCode;
    }
    SimWorld world;
    Seen seen;
    // Registered before the call, which blocks until the dialog closes; the click on pbtnCancel at
    // the end is what lets it return.
    HostWithoutQt::whenDialogShown([&seen](QDialog *dialog) {
        seen.windowClass = windowClass(dialog->winId());
        seen.applicationName = QCoreApplication::applicationName();
        seen.applicationIconSet = !QApplication::windowIcon().isNull();
        const QImage logo(QStringLiteral(":/images/tarvi_logo_small.bmp"));
        const QIcon icon = dialog->windowIcon();
        // Two null images compare equal, so a logo missing from the resources has to be ruled out
        // first. Asking for the logo's own size avoids scaling, which would change pixels.
        seen.dialogShowsLogo = !logo.isNull() && icon.pixmap(logo.size()).toImage() == logo;
        DialogAbout about(QStringLiteral("1.0"), dialog);
        // Equal cache keys mean the very same icon, not a lookalike. Null icons share a key as
        // well, hence the null test.
        seen.childDialogShowsIt = !icon.isNull() && about.windowIcon().cacheKey() == icon.cacheKey();
        if (auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("pbtnCancel")))
            cancel->click();
    });
    check(libzorv_gui_show_properties(world.handle(), 2, nullptr, "") == 1, "Отмена returns 1");
    check(seen.windowClass == QStringLiteral("WM_CLASS(STRING) = \"zorv10_gui\", \"zorv10_gui\""),
          qPrintable(QStringLiteral("the window's class is the library's name (%1)").arg(seen.windowClass)));
    check(seen.applicationName == QStringLiteral("zorv10_gui"), "the application object is named after the library");
    check(seen.dialogShowsLogo, "the dialog shows the logo as its window icon");
    check(seen.childDialogShowsIt, "a dialog opened from it shows the same icon");
    check(!seen.applicationIconSet, "the icon is the dialogs', not set on the application object");

    std::printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
