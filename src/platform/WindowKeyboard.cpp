#include "WindowKeyboard.h"

#include "platform/RussianLayout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// Qt's own way for a key to be tried against the shortcuts (mnemonics among them) as if it
// came from the window system; exported by QtGui and declared by QtTest's public header.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace keyboard {

namespace {

constexpr Qt::KeyboardModifiers ignoredModifiers = Qt::KeypadModifier | Qt::GroupSwitchModifier;

class KeyboardUseAcrossWindows : public QObject
{
public:
    explicit KeyboardUseAcrossWindows(QWidget *root) : QObject(root), m_root(root)
    {
        qApp->installEventFilter(this);
        if (root->isVisible())
            showFocusFrame(root);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::Show)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!isOurs(widget))
            return false;
        if (type == QEvent::Show) {
            if (widget->isWindow())
                showFocusFrame(widget);
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~ignoredModifiers;
        if (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
            return openContextMenu(widget, key);
        if (modifiers & Qt::AltModifier && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
            return pressInOtherLayout(widget, key, modifiers);
        return false;
    }

private:
    // The root, or a window whose chain of parents leads to it.
    bool isOurs(QWidget *widget) const
    {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (w == m_root)
                return true;
        }
        return false;
    }

    // Qt draws focus frames (on some styles) only in windows where the focus moved by keyboard.
    static void showFocusFrame(QWidget *window)
    {
        if (window->testAttribute(Qt::WA_KeyboardFocusChange))
            return;
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        window->update();
        if (QWidget *focus = window->focusWidget())
            focus->update();
    }

    // What the window system does for the Menu key.
    static bool openContextMenu(QWidget *receiver, QKeyEvent *key)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != receiver->window())
            target = receiver;
        key->accept();
        if (!target->isEnabled())
            return true;
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), Qt::NoModifier);
        QCoreApplication::sendEvent(target, &menu);
        return true;
    }

    // Reached only when no shortcut of the layout's own took the key: the mnemonic of the other
    // layout is tried; in neither case does the letter go on into a field.
    static bool pressInOtherLayout(QWidget *receiver, QKeyEvent *key, Qt::KeyboardModifiers modifiers)
    {
        const KeyInOtherLayout other = keyInOtherLayout(key->key(), key->nativeScanCode());
        if (other.key == 0)
            return false;
        key->accept();
        QWindow *window = receiver->window()->windowHandle();
        if (window)
            qt_sendShortcutOverrideEvent(window, key->timestamp(), other.key, modifiers, other.text, key->isAutoRepeat(), 1);
        return true;
    }

    QWidget *m_root;
};

} // namespace

void serveKeyboardUse(QWidget *root)
{
    new KeyboardUseAcrossWindows(root);
}

} // namespace keyboard
