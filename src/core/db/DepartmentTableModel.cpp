#include "DepartmentTableModel.h"

#include "DbError.h"
#include "RecordWriter.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Transaction.h"

#include "core/common/ExceptionText.h"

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
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(storedTableName(db, m_table));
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
    order.removeAll(QStringLiteral("DepartmentID"));
    return QStringLiteral("SELECT %1 FROM %2 WHERE DepartmentID = %3 ORDER BY %4")
        .arg(columns.join(QLatin1String(", ")), m_table, QString::number(m_departmentId), order.join(QLatin1String(", ")));
}

bool DepartmentTableModel::select()
{
    if (!QSqlTableModel::select())
        return false;
    while (canFetchMore())
        fetchMore();
    return true;
}

bool DepartmentTableModel::isEditableColumn(int column) const
{
    const QString name = record().fieldName(column);
    for (const QString &editable : m_editable) {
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
    return false;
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
    const QSqlRecord current = record(row);
    QSqlRecord values;
    for (const QString &column : m_editable) {
        QSqlField field(column);
        field.setValue(current.value(column));
        values.append(field);
    }
    return values;
}

bool DepartmentTableModel::underSavepoint(const std::function<void()> &write)
{
    QString failure;
    const bool ok = Savepoint::tolerate(database(), [&] {
        try {
            write();
        } catch (const std::exception &e) {
            failure = exceptionText(e);
            return false;
        }
        return true;
    });
    if (!ok) {
        m_storeError = failure;
        setLastError(QSqlError(failure, QString(), QSqlError::StatementError));
    }
    return ok;
}

bool DepartmentTableModel::updateRowInTable(int row, const QSqlRecord &)
{
    const QSqlRecord values = valuesToStore(row);
    const QVariantMap key = keyOf(row);
    return underSavepoint([&] {
        if (RecordWriter::update(database(), m_table, values, key) != 1)
            throw DbError(QStringLiteral("The row of %1 being stored no longer exists").arg(m_table));
    });
}

bool DepartmentTableModel::insertRowIntoTable(const QSqlRecord &)
{
    setLastError(QSqlError(QStringLiteral("Rows cannot be added here"), QString(), QSqlError::StatementError));
    return false;
}

bool DepartmentTableModel::deleteRowFromTable(int row)
{
    const QVariantMap key = keyOf(row);
    return underSavepoint([&] { RecordWriter::remove(database(), m_table, key); });
}

bool DepartmentTableModel::store()
{
    m_storeError.clear();
    if (!isDirty())
        return true;
    const bool ok = submitAll();
    if (!ok && m_storeError.isEmpty())
        m_storeError = lastError().text();
    if (ok)
        Q_EMIT stored();
    return ok;
}

void DepartmentTableModel::discard()
{
    revertAll();
}

} // namespace quelt::db
