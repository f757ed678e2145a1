/*
 * Limits a QSqlTableModel to one department's rows, with a primary key taken from the schema, and
 * fetches every row on select. select() keeps a snapshot of each row's editable values, and
 * removeRows() records the removed row indices. store() compares the current values with that
 * snapshot column by column and passes the changed columns and deletions to EditSaver, together
 * with the department lock and the checkDeletions() hook. On success it reads the rows again and
 * emits stored(). On failure it keeps the error's words and leaves every change pending.
 */
#include "DepartmentTableModel.h"

#include "ColumnValue.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>

namespace quelt::db {

namespace {

// PostgreSQL keeps the tables' names folded to lower case; its drivers look them up so.
QString storedTableName(const QSqlDatabase &db, const QString &table)
{
    return SqlDialect::forDatabase(db).engine() == DbEngine::PostgreSql ? table.toLower() : table;
}

} // namespace

DepartmentTableModel::DepartmentTableModel(const QString &table, const QStringList &editableColumns, QSqlDatabase db,
                                           QObject *parent)
    : QSqlTableModel(parent, db)
    , m_table(schema::table(table).name)
    , m_editable(editableColumns)
    , m_keyColumns(schema::keyColumns(table))
{
    // Edits stay in the model's cache until store(), instead of going out through QSqlTableModel's
    // own submit.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(storedTableName(db, m_table));
    // A key column that the record lacks is skipped. keyOf() reads the key through
    // primaryValues(), so the key must be set.
    QSqlIndex key(storedTableName(db, m_table), QStringLiteral("PK_") + m_table);
    for (const QString &column : std::as_const(m_keyColumns)) {
        const int index = record().indexOf(column);
        if (index >= 0)
            key.append(record().field(index));
    }
    setPrimaryKey(key);
}

void DepartmentTableModel::setDepartment(int departmentId)
{
    // Takes effect at the next select(). Until it is set the id stays -1: the query asks for
    // DepartmentID = -1, and store() takes no department lock.
    m_departmentId = departmentId;
}

QString DepartmentTableModel::selectStatement() const
{
    // The columns in the order the model knows them; the department is a number of our own.
    QStringList columns;
    const QSqlRecord fields = record();
    for (int i = 0; i < fields.count(); ++i)
        columns << fields.fieldName(i);
    QStringList order = m_keyColumns;
    // Every row shares the department, so it adds nothing to the order. Example: a key of
    // (DepartmentID, SerialNumber) gives ORDER BY SerialNumber.
    order.removeAll(QStringLiteral("DepartmentID"));
    return QStringLiteral("SELECT %1 FROM %2 WHERE DepartmentID = %3 ORDER BY %4")
        .arg(columns.join(QLatin1String(", ")), m_table, QString::number(m_departmentId),
             order.join(QLatin1String(", ")));
}

bool DepartmentTableModel::select()
{
    // Cleared first, so that the snapshot and the deletions match the rows of this read by index.
    m_read.clear();
    m_deleted.clear();
    if (!QSqlTableModel::select())
        return false;
    // Every row is fetched so that m_read has an entry for each row that store() walks.
    while (canFetchMore())
        fetchMore();
    for (int row = 0; row < rowCount(); ++row)
        m_read.append(editableValues(row));
    return true;
}

QVariantMap DepartmentTableModel::editableValues(int row) const
{
    // The values as held, not as a subclass shows them (record() goes through data()).
    QVariantMap values;
    for (const QString &column : m_editable) {
        // Calls the base class's data() directly, so a subclass's display override cannot change
        // the snapshot.
        const QVariant held = QSqlTableModel::data(index(row, record().indexOf(column)), Qt::EditRole);
        values.insert(column, normalisedColumnValue(column, held));
    }
    return values;
}

bool DepartmentTableModel::isEditableColumn(int column) const
{
    const QString name = record().fieldName(column);
    for (const QString &editable : m_editable) {
        // Compared without case, because on PostgreSQL the record's field names can come back
        // folded to lower case.
        if (editable.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Qt::ItemFlags DepartmentTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    if (!isEditableColumn(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool DepartmentTableModel::insertRows(int, int, const QModelIndex &)
{
    // Rows are never added, since the key columns cannot be edited.
    return false;
}

bool DepartmentTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (!QSqlTableModel::removeRows(row, count, parent))
        return false;
    // With OnManualSubmit the removed rows stay in the model until they are stored or reverted, so
    // these indices remain valid until then.
    for (int i = row; i < row + count; ++i)
        m_deleted.insert(i);
    return true;
}

QVariantMap DepartmentTableModel::keyOf(int row) const
{
    // The key as read: primaryValues() gives the values before any edit.
    const QSqlRecord key = primaryValues(row);
    QVariantMap values;
    for (const QString &column : m_keyColumns)
        values.insert(column, key.value(column));
    return values;
}

QSqlRecord DepartmentTableModel::valuesToStore(int row) const
{
    QSqlRecord values;
    for (const QString &column : m_editable) {
        QSqlField field(column);
        field.setValue(QSqlTableModel::data(index(row, record().indexOf(column)), Qt::EditRole));
        values.append(field);
    }
    return values;
}

void DepartmentTableModel::checkDeletions(QSqlDatabase, const QList<QVariantMap> &) const {}

bool DepartmentTableModel::store(const EditSaver::Ask &ask)
{
    // Cleared first so that an earlier failure's message does not linger. With nothing pending, no
    // transaction is opened.
    m_storeError.clear();
    if (!isDirty())
        return true;
    QList<EditedRow> rows;
    QList<EditSaver::Deletion> deletions;
    QList<QVariantMap> deletedKeys;
    for (int row = 0; row < rowCount(); ++row) {
        if (m_deleted.contains(row)) {
            deletions.append({m_table, keyOf(row)});
            deletedKeys.append(keyOf(row));
            continue;
        }
        // A column the user changed is written as the table's rules store it.
        EditedRow edited(m_table, keyOf(row), m_read.value(row));
        const QVariantMap typed = editableValues(row);
        const QSqlRecord toStore = valuesToStore(row);
        for (auto it = typed.begin(); it != typed.end(); ++it) {
            // The comparison uses normalised values, but the written value comes from
            // valuesToStore(), so a subclass's rules decide what is stored. A column whose value
            // is unchanged is not written.
            if (!sameColumnValue(it.key(), it.value(), m_read.value(row).value(it.key())))
                edited.setValue(it.key(), toStore.value(it.key()));
        }
        // A row with no changed column is left out.
        if (edited.isChanged())
            rows.append(edited);
    }
    try {
        EditSaver saver(database(), ask);
        // The device editor's rows feed the department's totals: it writes as the fold does.
        if (m_departmentId >= 0)
            saver.lockingDepartment(m_departmentId);
        // The hook gets the connection that EditSaver passes in, together with the keys that were
        // collected above.
        saver.save(rows, deletions, [&](QSqlDatabase db) { checkDeletions(db, deletedKeys); });
    } catch (const std::exception &e) {
        // Nothing is reverted here, so every edit and deletion remains pending and the store can
        // be tried again.
        m_storeError = DbErrorText::inWords(e);
        return false;
    }
    // Reading again refreshes the snapshot and clears the deletion marks.
    select();
    Q_EMIT stored();
    return true;
}

void DepartmentTableModel::discard()
{
    revertAll();
    // revertAll() knows nothing of m_deleted, so it is cleared separately. m_read still matches
    // the rows as read.
    m_deleted.clear();
}

} // namespace quelt::db
