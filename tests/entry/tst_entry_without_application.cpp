// The entry point in a host without Qt: it makes the application object once and reuses it.
#include <zorv10/zorv10_gui.h>

#include "platform/QtCompat.h"
#include "support/HostWithoutQt.h"
#include "support/SimWorld.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <cstdio>

namespace {

int failures = 0;
int passes = 0;

void check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    ++(condition ? passes : failures);
}

// Clicks a button of the dialog from inside its modal loop.
void clickWhenShown(const char *button)
{
    HostWithoutQt::whenDialogShown([button](QDialog *dialog) {
        if (auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(button)))
            b->click();
    });
}

} // namespace

int main()
{
    check(QCoreApplication::instance() == nullptr, "the host starts without an application object");
    SimWorld world;

    clickWhenShown("pbtnOk");
    check(libzorv_gui_show_properties(world.handle(), 2, nullptr, "") == 0, "ОК returns 0");
    QCoreApplication *first = QCoreApplication::instance();
    check(qobject_cast<QApplication *>(first) != nullptr, "the first call made a QApplication");
    check(platform::highDpiScalingEnabled(), "high-DPI scaling is on");

    clickWhenShown("pbtnCancel");
    check(libzorv_gui_show_properties(world.handle(), 0, nullptr, "") == 1, "Отмена returns 1");
    check(QCoreApplication::instance() == first, "the second call reuses the application object");

    std::printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
