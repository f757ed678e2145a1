#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace quelt::tool {

// One table of the data module as the main window lists it: the rows of a table (those of one
// department when it follows the department), read in full when opened, and a current row that
// the list's selection moves. Read-only.
class TableComponent : public QAbstractTableModel
{
    Q_OBJECT

public:
    // `columns` are read in this order (the first ones are those the list shows); `orderBy` the
    // ORDER BY list. A table that follows the department reads only the rows of one DepartmentID.
    TableComponent(QString table, QStringList columns, QString orderBy, bool followsDepartment,
                   QObject *parent = nullptr);

    const QString &tableName() const { return m_table; }
    const QStringList &columns() const { return m_columns; }

    // Reads the rows; the first row becomes current (none when empty). Throws DbError.
    // `departmentId` is used only when the table follows the department; a null value reads no row.
    void open(QSqlDatabase db, const QVariant &departmentId = {});
    void close();
    bool isOpen() const { return m_open; }
    bool isEmpty() const { return m_rows.isEmpty(); }

    int currentRow() const { return m_current; }
    // Moves the current row (ignored when out of range or unchanged).
    void setCurrentRow(int row);
    // A column of the current row; a null value when there is no current row.
    QVariant currentValue(const QString &column) const;
    QVariant value(int row, const QString &column) const;

    void setColumnTitle(int column, const QString &title);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The current row changed, by selection or because the rows were read again.
    void currentRowChanged(int row);

private:
    void setRows(QVector<QVariantList> rows);

    QString m_table;
    QStringList m_columns;
    QStringList m_titles;
    QString m_orderBy;
    bool m_followsDepartment;
    bool m_open = false;
    QVector<QVariantList> m_rows;
    int m_current = -1;
};

} // namespace quelt::tool
