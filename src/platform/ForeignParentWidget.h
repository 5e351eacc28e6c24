// Stands for a native window of the host so that a Qt dialog can be its modal child.
#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

// A hidden widget for a foreign (X11) window: dialogs created with it as parent become
// transient for the foreign window, so the window manager keeps them above it, and are
// centred over it.
class ForeignParentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ForeignParentWidget(WId nativeParent);
    ~ForeignParentWidget() override;

    // Takes the foreign window's place on the screen; the widget itself is never mapped.
    void showCentered();
    // Moves a window of ours to the centre of the foreign window.
    void centre(QWidget *window) const;

    QWindow *foreignWindow() const { return m_foreign; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect foreignGeometry() const;

    QPointer<QWindow> m_foreign;
};

} // namespace platform
