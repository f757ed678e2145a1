#pragma once

#include "GridColumn.h"

#include <QTableView>

namespace quelt {

class GridColumnsModel;

namespace db {
class DataSet;
}

// A data grid: the chosen columns of a query model with their titles, widths and colours,
// column lines without row lines and without a row indicator.
//
// Bound to a data set, the grid's current row is the data set's cursor both ways: selecting a row
// moves the cursor (and with it every query that follows the data set), and a cursor moved by the
// program (a re-read stands on the first row) moves the selection. Bound to a plain model, the grid
// stands on its first row whenever rows arrive and it has none.
class DbGrid : public QTableView
{
    Q_OBJECT

public:
    enum Option {
        ReadOnly = 0x1,
        // Selects whole rows and keeps the selection visible when the grid loses the focus.
        MasterList = 0x2,
        // The user cannot drag the column widths.
        FixedWidths = 0x4,
        // Columns widen (never narrow) to their titles and the values shown, whenever rows arrive.
        FitContents = 0x8,
    };
    Q_DECLARE_FLAGS(Options, Option)

    DbGrid(const QString &objectName, QList<GridColumn> columns, Options options, QWidget *parent = nullptr);

    GridColumnsModel *columnsModel() const { return m_columns; }
    void setSourceModel(QAbstractItemModel *source);
    // Shows a data set (through `shown` when another model presents its rows) and follows its cursor.
    void setDataSet(db::DataSet *dataSet, QAbstractItemModel *shown = nullptr);
    db::DataSet *dataSet() const { return m_dataSet; }

    int currentRow() const;

Q_SIGNALS:
    // The current row changed; -1 when the grid has none (an empty list).
    void currentRowChanged(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void standOnFirstRow();
    void widenColumns();
    void cursorMoved(int row);

    GridColumnsModel *m_columns;
    int m_lastRow = -1;
    db::DataSet *m_dataSet = nullptr;
    QMetaObject::Connection m_cursorConnection;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DbGrid::Options)

} // namespace quelt
