/*
 * Adjusts what Enter, F2, focus changes and default buttons do in a dialog, using event filters
 * and one signal connection. Each filter object is a child of the widget it watches, so it goes
 * away with that widget and callers keep nothing. The two key filters swallow the keys they
 * handle, while the default button filter only observes.
 */
#include "KeyboardUse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>

namespace keyboard {

namespace {

bool isEnter(const QKeyEvent *key)
{
    // Enter on the number pad arrives with KeypadModifier, so that flag is masked out; Shift+Enter
    // or Ctrl+Enter still does not count.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

class EnterStaysInField : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent *>(event)))
            return false;
        // The field handles the key as it would unfiltered; only the way on to the dialog ends.
        watched->event(event);
        // Accepted, or Qt would still pass it on to the parents.
        event->accept();
        // The field has already had the event; returning false would make it handle the key twice.
        return true;
    }
};

class EditorOnEnter : public QObject
{
public:
    explicit EditorOnEnter(QAbstractItemView *view) : QObject(view), m_view(view) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        // An open editor has the focus and gets the keys itself: what comes here meets no editor.
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key) && !(key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier))
            return false;
        QModelIndex cell = m_view->currentIndex();
        // Walks right until a cell is editable: from column 0 with only column 2 editable it stops
        // at 2. Past the last column sibling() gives an invalid index, which ends the loop and
        // leaves the key to the view.
        while (cell.isValid() && !(cell.flags() & Qt::ItemIsEditable))
            cell = cell.sibling(cell.row(), cell.column() + 1);
        if (!cell.isValid())
            return false;
        m_view->setCurrentIndex(cell);
        m_view->edit(cell);
        event->accept();
        return true;
    }

private:
    QAbstractItemView *m_view;
};

class DefaultWhileEnabled : public QObject
{
public:
    DefaultWhileEnabled(QPushButton *preferred, QPushButton *fallback)
        : QObject(preferred), m_preferred(preferred), m_fallback(fallback)
    {
        // No EnabledChange comes for the state the button already has, so the first choice is made
        // here.
        update();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Sent after the state has changed, also when a parent is disabled or enabled, so
        // isEnabled() gives the new state.
        if (event->type() == QEvent::EnabledChange)
            update();
        return false;
    }

private:
    void update()
    {
        const bool preferred = m_preferred->isEnabled();
        m_preferred->setDefault(preferred);
        m_fallback->setDefault(!preferred);
    }

    QPushButton *m_preferred;
    QPushButton *m_fallback;
};

} // namespace

void keepEnterInField(QWidget *field)
{
    field->installEventFilter(new EnterStaysInField(field));
}

void openEditorOnEnter(QAbstractItemView *view)
{
    view->installEventFilter(new EditorOnEnter(view));
}

void makeDefaultWhileEnabled(QPushButton *preferred, QPushButton *fallback)
{
    preferred->installEventFilter(new DefaultWhileEnabled(preferred, fallback));
}

void keepFocusInView(QScrollArea *area)
{
    // With the area as context, the connection ends when the area is destroyed. The new focus
    // widget is null when focus leaves the application.
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget *, QWidget *now) {
        if (now && area->widget() && area->widget()->isAncestorOf(now))
            area->ensureWidgetVisible(now);
    });
}

void useCyrillicOk(QDialogButtonBox *box)
{
    if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
        ok->setText(QStringLiteral("ОК"));
}

} // namespace keyboard
