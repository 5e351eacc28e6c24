// Reads every cell of a parameter tree for every role, as the view, the delegate and the exports do.
#pragma once

#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"

namespace fuzz {

inline void readEveryCell(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            if (index.parent() != parent)
                fail("a cell does not lead back to its parent");
            for (int role = 0; role <= ColorValueRole + 1; ++role)
                model.data(index, role).toString();
            model.flags(index);
        }
        readEveryCell(model, model.index(row, 0, parent));
    }
}

// Reads every value not read yet, as the view's batches do.
inline void readEveryValue(ParamsModel &model)
{
    QVector<ParamsModelItem *> items;
    const ParamsModelItem *root = model.itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        for (int p = 0; p < root->child(s)->childCount(); ++p)
            items << root->child(s)->child(p);
    }
    // What painting asked for waits for no one: the batch under way ends first.
    while (model.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    model.readNow(items);
}

} // namespace fuzz
