// Item delegate that draws no focus frame, for tables that are only read.
#pragma once

#include <QItemDelegate>

class NoFocusItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

protected:
    void drawFocus(QPainter *, const QStyleOptionViewItem &, const QRect &) const override {}
};
