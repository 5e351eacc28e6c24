#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

// The frame moved as little as it takes to lie inside the area, its top left first.
QRect keptInside(QRect frame, const QRect &available)
{
    frame.moveLeft(qMax(available.left(), qMin(frame.left(), available.right() - frame.width() + 1)));
    frame.moveTop(qMax(available.top(), qMin(frame.top(), available.bottom() - frame.height() + 1)));
    return frame;
}

QRect availableAreaOf(const QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void fitWithin(QWidget *window, const QRect &available)
{
    const QSize decoration = window->frameSize() - window->size();
    const QSize largest = available.size() - decoration;
    if (window->width() > largest.width() || window->height() > largest.height()) {
        window->setMinimumSize(window->minimumSize().boundedTo(largest));
        window->resize(window->size().boundedTo(largest));
    }
    window->move(keptInside(window->frameGeometry(), available).topLeft());
}

void fitWithinScreen(QWidget *window)
{
    const QRect available = availableAreaOf(window);
    if (available.isValid())
        fitWithin(window, available);
}

class WithinScreen : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            fitWithinScreen(window);
            // A window that sizes itself as it is shown (a message box) is fitted again then.
            m_showing = true;
            QMetaObject::invokeMethod(this, [this] { m_showing = false; }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Resize && m_showing) {
            fitWithinScreen(window);
        }
        return false;
    }

private:
    bool m_showing = false;
};

} // namespace

void keepWithinScreen(QWidget *window)
{
    if (window)
        window->installEventFilter(new WithinScreen(window));
}

void centreWindowOver(QWidget *window, const QRect &area)
{
    if (!window || !area.isValid())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    if (QScreen *screen = QGuiApplication::screenAt(area.center()))
        frame = keptInside(frame, screen->availableGeometry());
    window->move(frame.topLeft());
}

} // namespace platform
