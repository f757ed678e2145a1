#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quelt::db {

// One row of a table as a dialog read it, and the columns the user changed in it. Only the
// changed columns are written, to the row as it is when they are written, so that what another
// workstation changed in the other columns stays. A changed column that another workstation also
// changed since the row was read is a conflict for EditSaver to settle (keep theirs / overwrite).
//
//   EditedRow row(schema::Departments, {{"DepartmentID", 7}}, *RecordWriter::read(db, ...));
//   row.setValue("DefaultChargeBW", "0.0200");   // a value equal to the one read is no change
//   EditSaver(db, ask).save(rows);
class EditedRow
{
public:
    EditedRow(const QString &table, const QVariantMap &key, const QVariantMap &read);

    const QString &table() const { return m_table; }
    const QVariantMap &key() const { return m_key; }
    // The value a column had when the row was read (after a settled conflict: as the other
    // workstation left it).
    QVariant readValue(const QString &column) const { return m_read.value(column); }
    // What the user typed into a column; the value read is no change (and undoes an earlier one).
    void setValue(const QString &column, const QVariant &value);
    bool isChanged() const { return !m_changes.isEmpty(); }
    const QVariantMap &changes() const { return m_changes; }

    // The changed columns whose value in `now` differs from the one read.
    QStringList changedMeanwhile(const QVariantMap &now) const;
    // A conflict settled: the row now counts as read with their value, and the user's change of the
    // column is dropped (keepTheirs) or stays (overwrite).
    void keepTheirs(const QString &column, const QVariant &theirs);
    void overwrite(const QString &column, const QVariant &theirs);

    // Writes the changed columns. Throws DbError, also when the row is gone.
    void write(QSqlDatabase db) const;

private:
    QString m_table;
    QVariantMap m_key;
    QVariantMap m_read;
    QVariantMap m_changes;
};

} // namespace quelt::db
