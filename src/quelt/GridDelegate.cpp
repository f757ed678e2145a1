/*
 * Paints each cell with the standard delegate and then adds a vertical line at its right edge.
 * When a cell has no tool tip of its own, it shows the cell's full text as one only if the text is
 * too wide for the cell.
 */
#include "GridDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace quelt {

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Saving and restoring the painter keeps the line's pen out of the painting of later cells.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    // Non-tool-tip help events, and cells whose model supplies its own tool tip, are handled by
    // the standard delegate.
    if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = displayText(index.data(Qt::DisplayRole), view->locale());
    QStyleOptionViewItem shown = option;
    // Fills in the cell's font and features, so the measured width matches what the cell actually
    // shows.
    initStyleOption(&shown, index);
    // The room the style leaves for the text (margins and any check box taken off).
    const QRect room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &shown, view);
    if (!text.isEmpty() && shown.fontMetrics.horizontalAdvance(text) > room.width()) {
        QToolTip::showText(event->globalPos(), text, view);
        return true;
    }
    // Returning true here too stops the standard delegate from showing the cell text when it
    // already fits.
    QToolTip::hideText();
    return true;
}

} // namespace quelt
