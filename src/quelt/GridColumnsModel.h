#pragma once

#include "GridColumn.h"

#include <QAbstractProxyModel>
#include <QStringList>

namespace quelt {

// Shows chosen fields of a query model as the columns of a grid, found by name, with the titles
// and colours of their column definitions. A NULL value shows as empty text and a date-time as
// the platform's short date and time.
//
// The columns stay the same whatever the source does: a re-query of the source reaches the grid
// as rows removed and rows inserted, never as a reset, so the titles, the widths the user dragged
// and the grid's settings survive it.
class GridColumnsModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit GridColumnsModel(QList<GridColumn> columns, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    const QList<GridColumn> &columns() const { return m_columns; }
    // The grid column that shows a field; -1 when none.
    int columnOf(const QString &field) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text a value is shown as.
    static QString displayText(const QVariant &value);

private:
    void findSourceColumns();
    void sourceAboutToBeReset();
    void sourceReset();

    QList<GridColumn> m_columns;
    QStringList m_titles;
    QList<int> m_sourceColumns;
    int m_rows = 0;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quelt
