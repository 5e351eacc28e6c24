/*
 * Finds what a screen reader could not speak in a window, and which Alt+letter mnemonics clash.
 * unnamedControls() hands the window's interface to walk(), which goes down the accessibility
 * tree, judges cells by their own text and controls by spokenName(), and adds a line from
 * describe() for each failure. repeatedMnemonics() goes over the child widgets instead of that
 * tree. Nothing is kept between calls: results gather in a list that belongs to the caller of
 * walk().
 */
#include "AccessibilityWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>

namespace AccessibilityWalk {

namespace {

// Punctuation, symbols and spaces alone do not count as a name: "..." gives false, "+1" gives true
// for its digit. The test is by Unicode class, so Cyrillic letters count, and an empty name gives
// false.
bool speakable(const QString &name)
{
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

// Roles whose text is the control's own name.
bool namesItself(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::List:
        return true;
    default:
        // The roles that name themselves are controls too, so a further button role has to be
        // added in namesItself() only.
        return namesItself(role);
    }
}

bool isCell(QAccessible::Role role)
{
    return role == QAccessible::Cell || role == QAccessible::TreeItem || role == QAccessible::ListItem;
}

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    QString where = object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ')
                               + object->objectName()
                           : QStringLiteral("?");
    // A cell may have no object of its own, so it is told by its row and column, counted from 0,
    // and by the object name of its view.
    if (QAccessibleTableCellInterface *cell = iface->tableCellInterface()) {
        QAccessibleInterface *table = cell->table();
        where = QStringLiteral("cell %1,%2 of %3")
                    .arg(cell->rowIndex())
                    .arg(cell->columnIndex())
                    .arg(table && table->object() ? table->object()->objectName() : QStringLiteral("?"));
    }
    return where;
}

// A cell shows something when its model holds a text there or a widget is set into it.
bool cellShowsSomething(QAccessibleInterface *iface)
{
    QAccessibleTableCellInterface *cell = iface->tableCellInterface();
    QAccessibleInterface *table = cell ? cell->table() : nullptr;
    auto *view = table ? qobject_cast<QAbstractItemView *>(table->object()) : nullptr;
    // When the view or model cannot be reached the cell counts as showing something, so an
    // unspeakable one is reported rather than passed over.
    if (!view || !view->model())
        return true;
    const QModelIndex index = view->model()->index(cell->rowIndex(), cell->columnIndex(), view->rootIndex());
    return view->indexWidget(index) || !index.data(Qt::DisplayRole).toString().isEmpty();
}

void walk(QAccessibleInterface *iface, QStringList *unnamed)
{
    // Returning here drops everything below as well, so controls on a hidden page are not
    // reported. The null check also covers children without an interface.
    if (!iface || !iface->isValid() || iface->state().invisible)
        return;
    // A closed list's popup, and the editor inside a combo or spin box, which speaks as its box.
    if (QObject *object = iface->object()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && (!widget->isVisible() || qobject_cast<QComboBox *>(widget->parentWidget())
                       || qobject_cast<QAbstractSpinBox *>(widget->parentWidget())))
            return;
    }
    const QAccessible::Role role = iface->role();
    if (isCell(role)) {
        if (!speakable(iface->text(QAccessible::Name)) && cellShowsSomething(iface))
            *unnamed << describe(iface);
        // A cell is the end of its branch: what lies below it is not walked.
        return;
    }
    // isWidgetType() is what makes the static_cast below valid.
    if (isControl(role) && iface->object() && iface->object()->isWidgetType()) {
        if (!speakable(spokenName(static_cast<QWidget *>(iface->object()))))
            *unnamed << describe(iface);
    }
    // Children are walked below a control too, as the cells of a table or list are reached through
    // it.
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), unnamed);
}

QString mnemonicText(const QWidget *w)
{
    // Without a buddy a label's "&" leads to no control, so it takes part in no clash.
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->buddy() ? label->text() : QString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return QString();
}

} // namespace

QString spokenName(QWidget *control)
{
    // A name set explicitly wins over a button's own text and over a label.
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (!iface)
        return QString();
    if (namesItself(iface->role()))
        return iface->text(QAccessible::Name);
    // A combo box's own name is its current value; what names it is its label.
    const auto labels = iface->relations(QAccessible::Label);
    // Qt can report an enclosing group box as a label as well; its title does not tell one control
    // from the next, so only a QLabel counts.
    for (const auto &relation : labels) {
        if (qobject_cast<QLabel *>(relation.first->object()))
            return relation.first->text(QAccessible::Name);
    }
    return QString();
}

QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    // A window without an accessibility interface gives an empty list, since walk() returns at
    // once on null.
    walk(QAccessible::queryAccessibleInterface(window), &unnamed);
    return unnamed;
}

QStringList repeatedMnemonics(QWidget *window)
{
    QHash<QString, QString> owners;
    QStringList repeated;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the widget would show if the window did, so this works before
        // the window is shown; walk() uses isVisible() and needs it on screen.
        if (!w->isVisibleTo(window))
            continue;
        // "&Open" gives "Alt+O"; a text without a mnemonic, or with only a doubled "&&", gives an
        // empty key.
        const QString key = QKeySequence::mnemonic(mnemonicText(w)).toString();
        if (key.isEmpty())
            continue;
        // The first owner stays in the table, so three widgets a, b and c on Alt+O give two lines:
        // a and b, then a and c.
        if (owners.contains(key))
            repeated << QStringLiteral("%1: %2 and %3").arg(key, owners.value(key), w->objectName());
        else
            owners.insert(key, w->objectName());
    }
    return repeated;
}

} // namespace AccessibilityWalk
