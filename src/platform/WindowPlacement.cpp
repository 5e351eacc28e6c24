#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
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

// What the window manager drew around the window: none until it has framed the window.
QMargins frameAround(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// The frame of the last window of ours that the window manager framed: the best guess for a
// window it has not framed yet (it frames a window only as it maps it, after it is shown).
QMargins &lastFrameSeen()
{
    static QMargins frame;
    return frame;
}

QMargins expectedFrame(const QWidget *window)
{
    const QMargins frame = frameAround(window);
    return frame.isNull() ? lastFrameSeen() : frame;
}

// Sized down and moved so that the window with that frame around it lies inside the area; the
// window's layout gives the loss to what stretches (a scroll area, a tree), not to its buttons.
void fitWithin(QWidget *window, const QRect &available, const QMargins &frame)
{
    const QSize decoration(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize largest = available.size() - decoration;
    if (window->width() > largest.width() || window->height() > largest.height()) {
        window->setMinimumSize(window->minimumSize().boundedTo(largest));
        window->resize(window->size().boundedTo(largest));
    }
    // A top-level window's position is that of its frame.
    window->move(keptInside(QRect(window->pos(), window->size() + decoration), available).topLeft());
}

class WithinScreen : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || m_fitting)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            m_frame = expectedFrame(window);
            m_refits = 0;
            fit(window);
            // A window that sizes itself as it is shown (a message box) is fitted again then.
            m_showing = true;
            QMetaObject::invokeMethod(this, [this] { m_showing = false; }, Qt::QueuedConnection);
            break;
        case QEvent::Resize:
            if (m_showing)
                fit(window);
            onFramed(window);
            break;
        case QEvent::Move:
            onFramed(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fit(QWidget *window)
    {
        const QRect available = availableAreaOf(window);
        if (!available.isValid())
            return;
        m_fitting = true;
        fitWithin(window, available, m_frame);
        m_fitting = false;
    }

    // Once the window manager has framed the window (it then moves it), the frame it drew is
    // known: a guess that was wrong, or a frame that the manager put partly off the screen, is
    // set right. A few times only, so as never to fight a manager that places it elsewhere.
    void onFramed(QWidget *window)
    {
        const QMargins frame = frameAround(window);
        if (!window->isVisible() || frame.isNull())
            return;
        lastFrameSeen() = frame;
        if (m_refits >= kMostRefits || (frame == m_frame && availableAreaOf(window).contains(window->frameGeometry())))
            return;
        ++m_refits;
        m_frame = frame;
        fit(window);
    }

    static constexpr int kMostRefits = 3;
    QMargins m_frame;
    int m_refits = 0;
    bool m_showing = false;
    bool m_fitting = false;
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
