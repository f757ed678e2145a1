/*
 * Holds one table's rows in memory as a read-only Qt table model. open builds a SELECT from the
 * column list, the table name and the ORDER BY text, reads every row into m_rows and hands them to
 * setRows. setRows resets the model and makes the first row current, or -1 when there are none.
 * Views read cells through data and headerData, while callers read by column name through value
 * and currentValue, which find the name's position in m_columns.
 */
#include "TableComponent.h"

#include "core/db/DbError.h"
#include "core/db/Schema.h"

#include <QSqlQuery>

namespace quelt::tool {

namespace column = db::schema::column;
namespace schema = db::schema;

// m_titles starts as a copy of the column names, so each header shows its column's name until
// setColumnTitle replaces it.
TableComponent::TableComponent(QString table, QStringList columns, QString orderBy, bool followsDepartment,
                               QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(std::move(table))
    , m_columns(std::move(columns))
    , m_titles(m_columns)
    , m_orderBy(std::move(orderBy))
    , m_followsDepartment(followsDepartment)
{
}

void TableComponent::open(QSqlDatabase db, const QVariant &departmentId)
{
    // The column, table and ORDER BY texts go into the statement as they stand; only the
    // department is bound as a parameter.
    QString sql = QStringLiteral("SELECT ") + m_columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_table;
    if (m_followsDepartment)
        sql += QStringLiteral(" WHERE DepartmentID = :DepartmentID");
    sql += QStringLiteral(" ORDER BY ") + m_orderBy;

    QVector<QVariantList> rows;
    // A table that follows the department but is given a null id is not queried at all, yet still
    // ends up open with no rows.
    if (!m_followsDepartment || !departmentId.isNull()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        db::prepare(query, sql);
        if (m_followsDepartment)
            query.bindValue(schema::bindName(column::DepartmentID), departmentId);
        db::exec(query);
        // Read to the end: some drivers allow one open result per connection.
        while (query.next()) {
            QVariantList row;
            row.reserve(m_columns.size());
            // Values are taken by position, so the i-th value of a row belongs to m_columns[i].
            for (int i = 0; i < m_columns.size(); ++i)
                row.append(query.value(i));
            rows.append(row);
        }
    }
    // Set before setRows, so receivers of currentRowChanged already see the table as open.
    m_open = true;
    setRows(std::move(rows));
}

void TableComponent::close()
{
    m_open = false;
    setRows({});
}

void TableComponent::setRows(QVector<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    // Emitted on every reset, even when the current row stays -1, for example when an empty table
    // is closed.
    Q_EMIT currentRowChanged(m_current);
}

void TableComponent::setCurrentRow(int row)
{
    // A move to the row that is already current emits nothing.
    if (row < 0 || row >= m_rows.size() || row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(m_current);
}

QVariant TableComponent::value(int row, const QString &column) const
{
    // An unknown column gives -1, and no current row passes -1 as the row; both return a null
    // value.
    const int c = m_columns.indexOf(column);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row][c];
}

QVariant TableComponent::currentValue(const QString &column) const
{
    return value(m_current, column);
}

void TableComponent::setColumnTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_titles.size())
        return;
    m_titles[column] = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int TableComponent::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TableComponent::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TableComponent::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    // Only the display role carries values; other roles get a null value.
    if (role != Qt::DisplayRole)
        return {};
    return m_rows[index.row()][index.column()];
}

QVariant TableComponent::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace quelt::tool
