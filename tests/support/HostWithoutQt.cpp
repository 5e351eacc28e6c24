/*
 * Gets an action onto the GUI thread from a helper thread, which waits for the application object,
 * queues the making of a timer there and ends; the timer then looks for a visible modal dialog
 * every 50 ms.
 */
#include "HostWithoutQt.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <thread>

namespace HostWithoutQt {

void whenDialogShown(const std::function<void(QDialog *dialog)> &action)
{
    std::thread([action] {
        while (!QCoreApplication::instance())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [action] {
            auto *timer = new QTimer(qApp);
            QObject::connect(timer, &QTimer::timeout, [timer, action] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                timer->deleteLater();
                // Stopped before the action runs, as an event loop inside the action could
                // otherwise fire the timer again.
                timer->stop();
                action(dialog);
            });
            timer->start(50);
        }, Qt::QueuedConnection);
    }).detach();
}

} // namespace HostWithoutQt
