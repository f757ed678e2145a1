#pragma once

#include <QStyledItemDelegate>

namespace quelt {

// Draws the cells of a data grid with a column line at the right edge of each: the grids show
// column lines but no row lines. A cell too narrow for its text shows the whole text as its tool tip.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace quelt
