// Item delegate that draws no focus frame for the mouse, for tables that are only read; after a
// focus change by keyboard it draws it, so that one sees which cell Enter activates.
#pragma once

#include <QItemDelegate>

class NoFocusItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

protected:
    void drawFocus(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect) const override
    {
        if (option.state & QStyle::State_KeyboardFocusChange)
            QItemDelegate::drawFocus(painter, option, rect);
    }
};
