/*
 * Wraps a native window id in a QWindow and ties our dialogs to it. A widget that becomes a child
 * gets this object as its event filter, and when it is shown as a window the filter makes the
 * foreign window its transient parent. Positions are asked for anew on each call, so a host window
 * that has moved is still found.
 */
#include "ForeignParentWidget.h"

#include "NativeWindowGeometry.h"
#include "WindowPlacement.h"

#include <QChildEvent>
#include <QWindow>

namespace platform {

ForeignParentWidget::ForeignParentWidget(WId nativeParent)
    : QWidget(nullptr)
    , m_foreign(QWindow::fromWinId(nativeParent))
{
    setAttribute(Qt::WA_DontShowOnScreen);
}

ForeignParentWidget::~ForeignParentWidget()
{
    delete m_foreign;
}

QRect ForeignParentWidget::foreignGeometry() const
{
    return m_foreign ? nativeWindowGeometry(m_foreign->winId()) : QRect();
}

void ForeignParentWidget::showCentered()
{
    const QRect area = foreignGeometry();
    // When the foreign window cannot be measured, the widget keeps the geometry it had.
    if (area.isValid())
        setGeometry(area);
}

void ForeignParentWidget::centre(QWidget *window) const
{
    centreWindowOver(window, foreignGeometry());
}

bool ForeignParentWidget::event(QEvent *event)
{
    // Windows of ours created under this widget learn their transient parent when they are
    // about to be mapped; by then their own native window exists.
    if (event->type() == QEvent::ChildAdded) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool ForeignParentWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_foreign) {
        auto *child = static_cast<QWidget *>(watched);
        // Plain child widgets pass through this filter too; they have no place of their own among
        // windows.
        if (child->isWindow() && child->windowHandle())
            child->windowHandle()->setTransientParent(m_foreign);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
