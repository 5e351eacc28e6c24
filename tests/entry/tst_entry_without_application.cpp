// The entry point in a host without Qt: it makes the application object once and reuses it.
#include <zorv10/zorv10_gui.h>

#include "support/SimWorld.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

int failures = 0;
int passes = 0;

void check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    ++(condition ? passes : failures);
}

// Clicks a button of the dialog from inside its modal loop; the host has no event loop of its
// own, so the request is posted from another thread once the application object exists.
void clickWhenShown(const char *button)
{
    std::thread([button] {
        while (!QCoreApplication::instance())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [button] {
            auto *timer = new QTimer(qApp);
            QObject::connect(timer, &QTimer::timeout, [timer, button] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                if (auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(button)))
                    b->click();
                timer->deleteLater();
            });
            timer->start(50);
        }, Qt::QueuedConnection);
    }).detach();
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
    check(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling), "high-DPI scaling is on");

    clickWhenShown("pbtnCancel");
    check(libzorv_gui_show_properties(world.handle(), 0, nullptr, "") == 1, "Отмена returns 1");
    check(QCoreApplication::instance() == first, "the second call reuses the application object");

    std::printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
