/*
 * Builds a table view that always shows a GridColumnsModel, which picks and titles the columns of
 * whatever source model is set later. setSourceModel and setDataSet swap that source. With a data
 * set, cursorMoved and currentChanged keep the view's current row and the data set's cursor equal.
 * Each of them returns early when the row is already the same.
 */
#include "DbGrid.h"

#include "GridColumnsModel.h"
#include "GridDelegate.h"
#include "core/db/DataSet.h"

#include <QHeaderView>

namespace quelt {

DbGrid::DbGrid(const QString &objectName, QList<GridColumn> columns, Options options, QWidget *parent)
    : QTableView(parent)
    , m_columns(new GridColumnsModel(std::move(columns), this))
{
    setObjectName(objectName);
    setModel(m_columns);
    setItemDelegate(new GridDelegate(this));
    setShowGrid(false);
    verticalHeader()->hide();
    // Rows are six pixels taller than one line of the font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);

    const QList<GridColumn> &cols = m_columns->columns();
    // A column width of zero or less keeps the view's default width.
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].width > 0)
            setColumnWidth(i, cols[i].width);
    if (options & FixedWidths)
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    if (options & ReadOnly)
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);

    if (options & MasterList) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // The inactive highlight takes the active colours, so the chosen row looks the same
        // without focus.
        QPalette p = palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(p);
    } else {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

    connect(m_columns, &QAbstractItemModel::rowsInserted, this, &DbGrid::standOnFirstRow);
    if (options & FitContents) {
        widenColumns();
        connect(m_columns, &QAbstractItemModel::rowsInserted, this, &DbGrid::widenColumns);
        connect(m_columns, &QAbstractItemModel::dataChanged, this, &DbGrid::widenColumns);
    }
}

void DbGrid::widenColumns()
{
    for (int column = 0; column < m_columns->columnCount(); ++column) {
        // Example: a column 80 wide with a title hint of 60 and a content hint of 120 becomes 120.
        // Hints below the current width never narrow a column.
        const int wanted = qMax(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
        if (wanted > columnWidth(column))
            setColumnWidth(column, wanted);
    }
}

void DbGrid::setSourceModel(QAbstractItemModel *source)
{
    // Dropping the data-set link lets standOnFirstRow act on the plain model.
    disconnect(m_cursorConnection);
    m_dataSet = nullptr;
    m_columns->setSourceModel(source);
    standOnFirstRow();
}

void DbGrid::setDataSet(db::DataSet *dataSet, QAbstractItemModel *shown)
{
    disconnect(m_cursorConnection);
    m_dataSet = dataSet;
    m_columns->setSourceModel(shown ? shown : dataSet);
    if (dataSet) {
        m_cursorConnection = connect(dataSet, &db::DataSet::currentRowChanged, this, &DbGrid::cursorMoved);
        // The selection is synced to the cursor at once, not only on the cursor's next move.
        cursorMoved(dataSet->currentRow());
    }
}

void DbGrid::cursorMoved(int row)
{
    if (row < 0 || row >= m_columns->rowCount()) {
        if (currentIndex().isValid())
            setCurrentIndex(QModelIndex());
        return;
    }
    // When the grid is already on that row, nothing happens; this also ends the echo coming back
    // from currentChanged.
    if (currentRow() == row)
        return;
    const int column
        = currentIndex().isValid() ? currentIndex().column() : qMax(0, horizontalHeader()->logicalIndexAt(0));
    setCurrentIndex(m_columns->index(row, column));
}

int DbGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DbGrid::standOnFirstRow()
{
    // This applies only to plain models with no current cell; with a data set, its cursor decides
    // the row.
    if (m_dataSet || currentIndex().isValid() || m_columns->rowCount() == 0)
        return;
    const int column = qMax(0, horizontalHeader()->logicalIndexAt(0));
    setCurrentIndex(m_columns->index(0, column));
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    const int row = current.isValid() ? current.row() : -1;
    if (row != m_lastRow) {
        m_lastRow = row;
        // Rows beyond the data set's count are not pushed to its cursor, but the signal still
        // reports them.
        if (m_dataSet && row >= 0 && row < m_dataSet->count())
            m_dataSet->setCurrentRow(row);
        Q_EMIT currentRowChanged(row);
    }
}

} // namespace quelt
