#pragma once

#include "GridDelegate.h"

namespace quelt {

// Editors of the billing history's cells: amounts (up to four decimal places) in a line edit that
// accepts only amounts, the billing date in a date-time editor, the serial number limited to its
// 16 characters. An emptied cell stores NULL.
class BillingHistoryDelegate : public GridDelegate
{
    Q_OBJECT

public:
    using GridDelegate::GridDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The value stored for the text typed into an amount cell: nothing for an empty text.
    static QVariant amountValue(const QString &text);

private:
    static QString fieldOf(const QModelIndex &index);
};

} // namespace quelt
