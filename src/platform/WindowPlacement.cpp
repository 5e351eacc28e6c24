#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void centreWindowOver(QWidget *window, const QRect &area)
{
    if (!window || !area.isValid())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    if (QScreen *screen = QGuiApplication::screenAt(area.center())) {
        const QRect available = screen->availableGeometry();
        frame.moveLeft(qMax(available.left(), qMin(frame.left(), available.right() - frame.width() + 1)));
        frame.moveTop(qMax(available.top(), qMin(frame.top(), available.bottom() - frame.height() + 1)));
    }
    window->move(frame.topLeft());
}

} // namespace platform
