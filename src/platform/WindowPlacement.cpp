#include "WindowPlacement.h"

#include "NativeWindowGeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtMath>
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
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A top-level window put so that its frame, of these margins, has this top left. Its own
// geometry, not its frame's position: Qt's notion of the frame may be out of date.
void placeFrameAt(QWidget *window, const QPoint &topLeft, const QMargins &frame)
{
    window->setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), window->size()));
}

// The frame of the last window of ours that the window manager framed: the best guess for a
// window it has not framed yet (it frames a window only as it maps it, after it is shown).
QMargins &lastFrameSeen()
{
    static QMargins frame;
    return frame;
}

QSize decorationOf(const QMargins &frame)
{
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// Sized down and moved so that the window with that frame around it lies inside the area; the
// window's layout gives the loss to what stretches (a scroll area, a tree), not to its buttons.
void fitWithin(QWidget *window, const QRect &available, const QMargins &frame)
{
    const QSize decoration = decorationOf(frame);
    const QSize largest = available.size() - decoration;
    if (window->width() > largest.width() || window->height() > largest.height()) {
        window->setMinimumSize(window->minimumSize().boundedTo(largest));
        window->resize(window->size().boundedTo(largest));
    }
    const QRect placed = window->geometry().marginsAdded(frame);
    placeFrameAt(window, keptInside(placed, available).topLeft(), frame);
}

// Watches a window for the moment the window manager has framed it (it then moves the window),
// each time it is shown, and hands on the frame it drew when that is not the one the window was
// placed for, or lies partly off the screen. A few times per showing only, so as never to fight
// a manager that places the window elsewhere. The manager may also change the frame without
// moving the window (a window that can no longer be resized loses its resize handle): the frame
// is looked at again for a moment after the window is shown or placed again.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QWidget *window) : QObject(window), m_frame(expectedFrame(window))
    {
        m_settling.setInterval(kSettlingTickMs);
        // Each look asks the display; it ends once the frame has been quiet for a while.
        connect(&m_settling, &QTimer::timeout, this, [this, window] {
            m_quietTicks = checkFrame(window) ? m_quietTicks + 1 : 0;
            if (++m_settlingTicks >= kSettlingTicks || m_quietTicks >= kQuietTicks)
                m_settling.stop();
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || m_placing)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            m_frame = expectedFrame(window);
            m_refits = 0;
            m_placedRight = false;
            shown(window);
            settle();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            moved(window, event->type(), event->spontaneous());
        } else if (event->type() == QEvent::Paint) {
            painted(window);
        }
        return false;
    }

protected:
    virtual void shown(QWidget *) {}
    virtual void painted(QWidget *) {}
    // spontaneous: the window system's news (the manager's answer), not the program's doing.
    virtual void moved(QWidget *window, QEvent::Type, bool /*spontaneous*/) { checkFrame(window); }
    // The program moved or resized the window itself: where it put it is where it is meant to be.
    void placedByProgram() { m_placedRight = true; }
    // The window placed for a frame other than the one it now has, or not where it was put.
    virtual void framed(QWidget *window, const QMargins &placedFor) = 0;
    // Whether a window once where it was meant to be is left where it goes after: what moves it
    // then is the user or the program, not the manager.
    virtual bool staysOnceRight() const { return true; }
    // Whether the frame is where the window was meant to be; the manager may have taken the
    // position asked for as the frame's or as the window's own.
    virtual bool placedRight(QWidget *window, const QRect &frame) const
    {
        return availableAreaOf(window).contains(frame);
    }

    // Placing the window sends it events of its own that are no news.
    template <typename Place> void placing(Place &&place)
    {
        m_placing = true;
        place();
        m_placing = false;
    }

    const QMargins &frame() const { return m_frame; }

private:
    // True when the window is framed and nothing was to be done.
    bool checkFrame(QWidget *window)
    {
        const QMargins frame = drawnFrame(window);
        if (!window->isVisible() || frame.isNull())
            return false;
        lastFrameSeen() = frame;
        if (m_refits >= kMostRefits)
            return true;
        // Once it was where it was meant to be, where it goes after is no longer the manager's
        // doing but the user's or the program's; a frame that changes still counts.
        if (frame == m_frame) {
            if (m_placedRight)
                return true;
            if (placedRight(window, window->geometry().marginsAdded(frame))) {
                m_placedRight = staysOnceRight();
                return true;
            }
        }
        ++m_refits;
        const QMargins placedFor = m_frame;
        m_frame = frame;
        framed(window, placedFor);
        settle();
        return false;
    }

    void settle()
    {
        m_settlingTicks = 0;
        m_quietTicks = 0;
        m_settling.start();
    }

    static constexpr int kMostRefits = 8;
    static constexpr int kSettlingTickMs = 50;
    static constexpr int kSettlingTicks = 40;
    static constexpr int kQuietTicks = 10;
    QTimer m_settling;
    int m_settlingTicks = 0;
    int m_quietTicks = 0;
    QMargins m_frame;
    int m_refits = 0;
    bool m_placedRight = false;
    bool m_placing = false;
};

void fitWithinScreen(QWidget *window, const QMargins &frame)
{
    const QRect available = availableAreaOf(window);
    if (available.isValid())
        fitWithin(window, available, frame);
}

class WithinScreen : public FrameWatch
{
public:
    using FrameWatch::FrameWatch;

private:
    void shown(QWidget *window) override
    {
        fit(window);
        // A window that sizes itself as it is shown (a message box, until it has painted in the
        // frame the manager drew) is fitted again then.
        m_showing = true;
    }
    void painted(QWidget *window) override
    {
        if (m_showing && !drawnFrame(window).isNull())
            m_showing = false;
    }
    void moved(QWidget *window, QEvent::Type type, bool spontaneous) override
    {
        if (type == QEvent::Resize && (m_showing || (atItsMaximum(window) && !fits(window))))
            fit(window);
        else if (!spontaneous && !atItsMaximum(window))
            placedByProgram();
        FrameWatch::moved(window, type, spontaneous);
    }
    void framed(QWidget *window, const QMargins &) override { fit(window); }

    void fit(QWidget *window)
    {
        placing([&] { fitWithinScreen(window, frame()); });
        // What the window did of itself meanwhile (a message box fixes its size again as it is
        // resized) is looked at once more when the events of the resize are through.
        if (!m_recheckPosted) {
            m_recheckPosted = true;
            QMetaObject::invokeMethod(this, [this, window] {
                m_recheckPosted = false;
                if (!fits(window))
                    placing([&] { fitWithinScreen(window, frame()); });
            }, Qt::QueuedConnection);
        }
    }

    // A window at the largest size it allows itself sized itself (a message box does so again
    // after it was shown, with a fixed size); a window resized by the user or the program to
    // more than the screen is left so.
    static bool atItsMaximum(const QWidget *window) { return window->size() == window->maximumSize(); }

    bool fits(const QWidget *window) const
    {
        const QRect available = availableAreaOf(window);
        return !available.isValid() || available.size().expandedTo(window->size() + decorationOf(frame())) == available.size();
    }

    bool m_showing = false;
    bool m_recheckPosted = false;
};

// Where our code put the window's frame (centred over the screen or the host's window, for the
// frame expected then) and the size it gave the window, kept once the window manager has framed
// it: the manager may have mapped the window at the size it had before and left the resize that
// followed undone, or taken the position asked for as the window's own. A window as high as the
// screen allows keeps the height of its frame instead, its own height taking what the frame
// drawn differs from the one expected.
class KeptPlaced : public FrameWatch
{
public:
    explicit KeptPlaced(QWidget *window) : FrameWatch(window) {}

    // The frame as the caller reckoned it for the window's present size.
    void place(QWidget *window, const QRect &frame, FramedSize keep)
    {
        m_intended = frame;
        m_size = window->size();
        m_keep = keep;
        placeFrameAt(window, frame.topLeft(), expectedFrame(window));
    }
    FramedSize keep() const { return m_keep; }

private:
    void framed(QWidget *window, const QMargins &) override
    {
        const QRect target = targetFor(window);
        const QSize size = target.size() - decorationOf(frame());
        placing([&] {
            if (window->minimumSize() == window->maximumSize())
                window->setFixedSize(size);
            else
                window->resize(size);
            // Moved by what the frame is off, whichever way the manager reads a position.
            const QRect now = window->geometry().marginsAdded(frame());
            window->setGeometry(window->geometry().translated(target.topLeft() - now.topLeft()));
        });
    }

    // Its target is where the window is meant to be whatever answers the manager gives first
    // (it may answer an old request late).
    bool staysOnceRight() const override { return false; }

    bool placedRight(QWidget *window, const QRect &frame) const override
    {
        const QRect target = targetFor(window);
        return frame.size() == target.size() && (frame.topLeft() - target.topLeft()).manhattanLength() <= 1;
    }

    // The frame now drawn, centred where the intended one was, no larger than the screen and
    // within it.
    QRect targetFor(const QWidget *window) const
    {
        QSize size = m_size;
        if (m_keep == FramedSize::FrameHeight)
            size.rheight() = m_intended.height() - decorationOf(frame()).height();
        const QRect available = availableAreaOf(window);
        QRect target(QPoint(), (size + decorationOf(frame())).boundedTo(available.size()));
        target.moveCenter(m_intended.center());
        return keptInside(target, available);
    }

    QRect m_intended;
    QSize m_size;
    FramedSize m_keep = FramedSize::Window;
};

// The window's own (the class has no meta-object of its own for findChild to tell it by).
KeptPlaced *keptPlacedOf(const QWidget *window)
{
    for (QObject *child : window->children()) {
        if (auto *kept = dynamic_cast<KeptPlaced *>(child))
            return kept;
    }
    return nullptr;
}

} // namespace

QMargins drawnFrame(const QWidget *window)
{
    // Asked of the display where it tells: Qt may keep a frame it read before the manager had
    // framed the window.
    QWindow *handle = window->windowHandle();
    if (handle && window->isVisible()) {
        if (const std::optional<QMargins> native = nativeFrameExtents(handle->winId())) {
            const qreal ratio = handle->devicePixelRatio();
            const auto logical = [ratio](int side) { return qCeil(side / ratio); };
            return QMargins(logical(native->left()), logical(native->top()), logical(native->right()),
                            logical(native->bottom()));
        }
    }
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

QMargins expectedFrame(const QWidget *window)
{
    const QMargins frame = drawnFrame(window);
    return frame.isNull() ? lastFrameSeen() : frame;
}

QRect frameGeometryOf(const QWidget *window)
{
    return window->geometry().marginsAdded(expectedFrame(window));
}

void moveFrameTo(QWidget *window, const QPoint &topLeft)
{
    placeFrameAt(window, topLeft, expectedFrame(window));
}

void keepWithinScreen(QWidget *window)
{
    if (window)
        window->installEventFilter(new WithinScreen(window));
}

void placeFrame(QWidget *window, const QRect &frame, FramedSize keep)
{
    if (!window)
        return;
    KeptPlaced *kept = keptPlacedOf(window);
    if (!kept) {
        kept = new KeptPlaced(window);
        window->installEventFilter(kept);
    }
    kept->place(window, frame, keep);
}

void centreWindowOver(QWidget *window, const QRect &area)
{
    if (!window || !area.isValid())
        return;
    QRect frame = frameGeometryOf(window);
    frame.moveCenter(area.center());
    if (QScreen *screen = QGuiApplication::screenAt(area.center()))
        frame = keptInside(frame, screen->availableGeometry());
    // A window sized to the screen stays so, over whatever it is centred.
    const KeptPlaced *kept = keptPlacedOf(window);
    placeFrame(window, frame, kept ? kept->keep() : FramedSize::Window);
}

} // namespace platform
