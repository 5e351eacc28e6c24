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

} // namespace fuzz
