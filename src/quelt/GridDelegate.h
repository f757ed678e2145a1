#pragma once

#include <QStyledItemDelegate>

namespace quelt {

// Draws the cells of a data grid with a column line at the right edge of each: the grids show
// column lines but no row lines.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace quelt
