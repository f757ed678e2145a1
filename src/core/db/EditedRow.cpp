/*
 * Keeps the values read and the user's changes apart, so conflict checks compare the database with
 * what was read, and writes send only the changes.
 */
#include "EditedRow.h"

#include "ColumnValue.h"
#include "DbError.h"
#include "RecordWriter.h"

#include <QSqlField>
#include <QSqlRecord>

namespace quelt::db {

EditedRow::EditedRow(const QString &table, const QVariantMap &key, const QVariantMap &read)
    : m_table(table)
    , m_key(key)
    , m_read(read)
{
}

void EditedRow::setValue(const QString &column, const QVariant &value)
{
    // Typing back the read value removes the change: read 0.0200, set 0.0300, then 0.0200 again
    // leaves no change.
    if (sameColumnValue(column, value, m_read.value(column)))
        m_changes.remove(column);
    else
        m_changes.insert(column, value);
}

QStringList EditedRow::changedMeanwhile(const QVariantMap &now) const
{
    QStringList columns;
    for (auto it = m_changes.begin(); it != m_changes.end(); ++it) {
        // Compares now with the value read, not with the user's value: read 1, typed 3, now 2
        // lists the column; now 1 does not.
        if (!sameColumnValue(it.key(), now.value(it.key()), m_read.value(it.key())))
            columns.append(it.key());
    }
    return columns;
}

void EditedRow::keepTheirs(const QString &column, const QVariant &theirs)
{
    m_read.insert(column, theirs);
    m_changes.remove(column);
}

void EditedRow::overwrite(const QString &column, const QVariant &theirs)
{
    // The user's change stays and is still written, but later checks compare with their value.
    m_read.insert(column, theirs);
}

void EditedRow::write(QSqlDatabase db) const
{
    if (m_changes.isEmpty())
        return;
    QSqlRecord values;
    for (auto it = m_changes.begin(); it != m_changes.end(); ++it) {
        QSqlField field(it.key());
        field.setValue(it.value());
        values.append(field);
    }
    // Exactly one row must be updated; zero means the key no longer matches any row.
    if (RecordWriter::update(db, m_table, values, m_key) != 1)
        throw DbError(QStringLiteral("The row of %1 being stored no longer exists").arg(m_table),
                      DbError::Refusal::MissingRow);
}

} // namespace quelt::db
