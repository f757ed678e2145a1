#pragma once

#include <QSqlTableModel>
#include <QStringList>

namespace quelt::db {

// An editable grid model over one department's rows of a table with a declared key, working on
// the program's connection inside the caller's transaction. It reads every row when it selects.
// Edits stay pending until store(); the key columns are read-only, so rows are edited and deleted
// but never added.
//
// Each row is stored under a savepoint of its own: a row the server refuses leaves the rows
// stored before it in place and the transaction usable (PostgreSQL would abort it), and stays
// pending so that the next store() tries it again.
class DepartmentTableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    // The columns the user may change; every other column is read-only.
    DepartmentTableModel(const QString &table, const QStringList &editableColumns, QSqlDatabase db, QObject *parent = nullptr);

    // Shows the rows of that department, every one of them, ordered by the table's key.
    void setDepartment(int departmentId);

    bool select() override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // Stores every pending change and reads the rows again. False when the server refused a row:
    // lastStoreError() then holds its message and what was not stored stays pending.
    bool store();
    QString lastStoreError() const { return m_storeError; }
    // Drops every pending change.
    void discard();

    QString table() const { return m_table; }

Q_SIGNALS:
    // Rows were stored (the data module's after-post rule follows this).
    void stored();

protected:
    QString selectStatement() const override;
    bool updateRowInTable(int row, const QSqlRecord &values) override;
    bool insertRowIntoTable(const QSqlRecord &values) override;
    bool deleteRowFromTable(int row) override;

    // What is written for an edited row: its editable columns as they stand now.
    virtual QSqlRecord valuesToStore(int row) const;
    bool isEditableColumn(int column) const;

private:
    bool underSavepoint(const std::function<void()> &write);
    QVariantMap keyOf(int row) const;

    QString m_table;
    QStringList m_editable;
    QStringList m_keyColumns;
    int m_departmentId = -1;
    QString m_storeError;
};

} // namespace quelt::db
