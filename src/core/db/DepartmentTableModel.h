#pragma once

#include "EditSaver.h"

#include <QSet>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStringList>

namespace quelt::db {

// An editable grid model over one department's rows of a table with a declared key, on the
// program's connection. It reads every row when it selects. Edits and deletions stay in memory
// until store(), which writes them all in one short transaction (EditSaver): only the columns the
// user changed, to the rows as they are then, with the user asked where another workstation changed
// the same column since the rows were read. A store that fails leaves nothing written and every
// change still pending. The key columns are read-only, so rows are edited and deleted but never
// added.
class DepartmentTableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    // The columns the user may change; every other column is read-only.
    DepartmentTableModel(const QString &table, const QStringList &editableColumns, QSqlDatabase db,
                         QObject *parent = nullptr);

    // Shows the rows of that department, every one of them, ordered by the table's key.
    void setDepartment(int departmentId);

    bool select() override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Marks the rows deleted; they go at store().
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool isDeleted(int row) const { return m_deleted.contains(row); }
    // The key of a row as read.
    QVariantMap keyOf(int row) const;

    // Stores every pending change and reads the rows again; `ask` settles the conflicts with other
    // workstations. False when the store failed: lastStoreError() then holds its message and
    // everything stays pending.
    bool store(const EditSaver::Ask &ask);
    QString lastStoreError() const { return m_storeError; }
    // Drops every pending change.
    void discard();

    QString table() const { return m_table; }

Q_SIGNALS:
    // Rows were stored (the data module's after-post rule follows this).
    void stored();

protected:
    QString selectStatement() const override;

    // Checks the rows to delete inside the store's transaction (after their deletion); throws to
    // refuse the whole store. Nothing by default.
    virtual void checkDeletions(QSqlDatabase db, const QList<QVariantMap> &keys) const;
    // What is written for an edited row: its editable columns as they stand now, after the table's
    // rules. Only the columns the user changed are written.
    virtual QSqlRecord valuesToStore(int row) const;
    bool isEditableColumn(int column) const;

private:
    QVariantMap editableValues(int row) const;

    QString m_table;
    QStringList m_editable;
    QStringList m_keyColumns;
    int m_departmentId = -1;
    QString m_storeError;
    // Per row as read: the editable columns as the database held them.
    QList<QVariantMap> m_read;
    QSet<int> m_deleted;
};

} // namespace quelt::db
