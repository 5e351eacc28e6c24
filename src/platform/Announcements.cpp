#include "Announcements.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QWidget>

namespace announcements {

namespace {

void announceCell(QAbstractItemView *view, const QModelIndex &index)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface *cell = cells ? cells->cellAt(index.row(), index.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleValueChangeEvent event(cell, index.data(Qt::DisplayRole));
    QAccessible::updateAccessibility(&event);
}

} // namespace

void announceChanges(QAbstractItemView *view)
{
    // Connected to the model the view has now; the dialogs set theirs once.
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    QObject::connect(model, &QAbstractItemModel::dataChanged, view,
                     [view](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                         // Without a screen reader nobody listens: no cell objects are made.
                         if (!QAccessible::isActive() || (!roles.isEmpty() && !roles.contains(Qt::DisplayRole)))
                             return;
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                             for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                                 announceCell(view, topLeft.sibling(row, column));
                         }
                     });
}

void announceRefusal(QWidget *field, const QString &why)
{
    // Tells a screen reader itself (DescriptionChanged) when one listens.
    field->setAccessibleDescription(why);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent alert(field, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace announcements
