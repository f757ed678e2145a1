/*
 * Keeps a statement's rows in memory together with a cursor. open, refresh and a master's move all
 * go through load, which either marks a read-on-demand set unread or calls read. read binds
 * parameters (from the master's current row where names match), normalises every value, and swaps
 * the rows in a model reset. It then returns to the kept key values or the first row. Followers
 * listen to the master's currentRowChanged, so one cursor move re-reads the whole chain below it.
 */
#include "DataSet.h"

#include "ColumnValue.h"
#include "DbError.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "StatementParameters.h"

#include <QSqlField>
#include <QSqlQuery>

namespace quelt::db {

namespace {

// NULL equals only NULL. When either side is text, both are compared as text, so the key "7"
// matches the int 7.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

} // namespace

DataSet::DataSet(const QString &name, QObject *parent)
    : QAbstractTableModel(parent)
    , m_name(name)
{
    setObjectName(name);
}

void DataSet::setParameter(const QString &name, const QVariant &value)
{
    m_parameters.insert(name, value);
}

void DataSet::setMaster(DataSet *master)
{
    // The old master's connections to this set are dropped first, so a set never follows two
    // masters.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    if (m_master) {
        // Every open, refresh and close of the master also reports its (new) current row.
        connect(m_master, &DataSet::currentRowChanged, this, &DataSet::masterMoved);
    }
}

void DataSet::addCalculatedField(const QString &name, Calculation calculation)
{
    m_calculated.append({name, std::move(calculation)});
}

void DataSet::masterMoved()
{
    // A closed follower ignores its master. An open one reads again without keeping its row, so it
    // stands on the new first row.
    if (m_open)
        load(false);
}

void DataSet::open()
{
    load(false);
}

void DataSet::refresh()
{
    // The current row is kept only when already open; a closed set simply opens.
    load(m_open);
}

void DataSet::close()
{
    // Already closed with no rows and no cursor: no reset and no signals.
    if (!m_open && m_rows.isEmpty() && m_current == -1)
        return;
    beginResetModel();
    m_open = false;
    m_unread = false;
    m_pendingKeep.clear();
    m_rows.clear();
    endResetModel();
    m_current = -1;
    Q_EMIT reopened();
    // m_fields is kept, so followers still find their parameter fields in the empty currentRecord
    // and bind NULLs.
    Q_EMIT currentRowChanged(-1);
}

QVariant DataSet::normalised(const QString &field, const QVariant &value) const
{
    return normalisedColumnValue(field, value);
}

QSqlQuery DataSet::runStatement() const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    prepare(query, m_sql);
    const SqlDialect dialect = SqlDialect::forDatabase(m_db);
    const QSqlRecord masterRow = m_master ? m_master->currentRecord() : QSqlRecord();
    // A parameter found in neither the master's fields nor m_parameters binds an invalid QVariant.
    for (const QString &name : parameterNames(m_sql)) {
        QVariant v = m_parameters.value(name);
        if (m_master) {
            const int index = masterRow.indexOf(name);
            if (index >= 0)
                v = m_master->currentRow() >= 0 ? masterRow.value(index) : QVariant(masterRow.field(index).metaType());
        }
        dialect.bind(query, QLatin1Char(':') + name, v);
    }
    exec(query);
    return query;
}

void DataSet::load(bool keepCurrent)
{
    QVariantMap keep;
    // An unread set has no rows yet, so the keys it should return to are those saved at the
    // previous load.
    if (keepCurrent && m_unread) {
        keep = m_pendingKeep;
    } else if (keepCurrent && m_current >= 0) {
        for (const QString &field : std::as_const(m_keyFields))
            keep.insert(field, value(field));
    }

    // The reset is reported now, but currentRowChanged is not. The cursor stays -1 until an
    // accessor reads the rows.
    if (m_readOnDemand) {
        beginResetModel();
        m_rows.clear();
        m_open = true;
        m_unread = true;
        m_pendingKeep = keep;
        m_current = -1;
        endResetModel();
        Q_EMIT reopened();
        return;
    }
    read(keep, true);
}

void DataSet::read(const QVariantMap &keep, bool report)
{
    // The statement runs before anything changes. If it throws, the old rows and cursor stay.
    QSqlQuery query = runStatement();
    QStringList fields;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        fields.append(SqlDialect::canonicalName(record.fieldName(i)));
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row.append(normalised(fields.at(i), query.value(i)));
        rows.append(row);
    }
    query.finish();

    if (report)
        beginResetModel();
    m_fields = fields;
    m_rows = rows;
    m_open = true;
    m_unread = false;
    m_pendingKeep.clear();
    if (report)
        endResetModel();

    // Example: keep {Code: "B"} over rows A, B, C gives row 1. With B gone it gives row 0, and
    // with no rows -1.
    int row = m_rows.isEmpty() ? -1 : 0;
    if (!keep.isEmpty()) {
        const int found = find(keep);
        if (found >= 0)
            row = found;
    }
    if (!report) {
        // Read on first use, inside an accessor: the model was reset when the data set was marked
        // unread and nobody has seen rows since, so the rows simply appear.
        m_current = row;
        return;
    }
    // -2 is held by no row, so setCurrent always emits and followers re-read against the new rows.
    m_current = -2; // so that the move below is always reported
    Q_EMIT reopened();
    setCurrent(row, true);
}

void DataSet::ensureRead() const
{
    if (m_unread) {
        const QVariantMap keep = m_pendingKeep; // read() clears the member
        // The accessors that call this are const; m_unread is mutable and the rest is reached
        // through const_cast.
        const_cast<DataSet *>(this)->read(keep, false);
    }
}

void DataSet::setCurrent(int row, bool force)
{
    if (!force && row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

int DataSet::currentRow() const
{
    ensureRead();
    return m_current;
}

int DataSet::count() const
{
    ensureRead();
    return int(m_rows.size());
}

bool DataSet::setCurrentRow(int row)
{
    ensureRead();
    if (row < 0 || row >= m_rows.size())
        return false;
    // Emits only when the row differs from the cursor.
    setCurrent(row, false);
    return true;
}

int DataSet::find(const QVariantMap &values) const
{
    ensureRead();
    // Linear scan returning the first match. A key that is not a statement column (such as a
    // calculated one) never matches, and an empty map matches row 0.
    for (int row = 0; row < m_rows.size(); ++row) {
        bool match = true;
        for (auto it = values.begin(); match && it != values.end(); ++it) {
            const int index = fieldIndex(it.key());
            match = index >= 0 && sameValue(m_rows.at(row).at(index), it.value());
        }
        if (match)
            return row;
    }
    return -1;
}

bool DataSet::locate(const QVariantMap &values)
{
    const int row = find(values);
    if (row < 0)
        return false;
    setCurrent(row, false);
    return true;
}

QStringList DataSet::fieldNames() const
{
    ensureRead();
    QStringList names = m_fields;
    for (const auto &calc : m_calculated)
        names.append(calc.first);
    return names;
}

int DataSet::fieldIndex(const QString &field) const
{
    ensureRead();
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QSqlRecord DataSet::recordAt(int row) const
{
    ensureRead();
    QSqlRecord record;
    // An out-of-range row, such as -1 from currentRecord, gives every field with no value.
    const bool valid = row >= 0 && row < m_rows.size();
    for (int i = 0; i < m_fields.size(); ++i) {
        QSqlField field(m_fields.at(i));
        if (valid) {
            field.setValue(m_rows.at(row).at(i));
            if (!m_rows.at(row).at(i).isNull())
                field.setMetaType(m_rows.at(row).at(i).metaType());
        }
        record.append(field);
    }
    // Calculations see a copy holding only the stored fields, not other calculated ones. With no
    // valid row they are not run.
    const QSqlRecord stored = record;
    for (const auto &calc : m_calculated) {
        QSqlField field(calc.first);
        if (valid && calc.second)
            field.setValue(calc.second(stored));
        record.append(field);
    }
    return record;
}

QSqlRecord DataSet::currentRecord() const
{
    ensureRead();
    return recordAt(m_current);
}

QVariant DataSet::value(const QString &field) const
{
    return currentRecord().value(field);
}

namespace {

// Views ask the model outside any command: a failed first read is reported and shows no rows.
bool readForView(const DataSet *ds, const std::function<void()> &read)
{
    try {
        read();
        return true;
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(ds->name()), e.what());
        return false;
    }
}

} // namespace

int DataSet::rowCount(const QModelIndex &parent) const
{
    if (!readForView(this, [this] { ensureRead(); }))
        return 0;
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataSet::columnCount(const QModelIndex &parent) const
{
    if (!readForView(this, [this] { ensureRead(); }))
        return 0;
    return parent.isValid() ? 0 : int(m_fields.size() + m_calculated.size());
}

QVariant DataSet::data(const QModelIndex &index, int role) const
{
    if (!readForView(this, [this] { ensureRead(); }))
        return {};
    // Only the display and edit roles carry values.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= m_rows.size())
        return {};
    if (index.column() < m_fields.size())
        return m_rows.at(index.row()).at(index.column());
    // A calculated column builds the whole record, running every calculation of that row.
    return recordAt(index.row()).value(index.column());
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && readForView(this, [this] { ensureRead(); })) {
        const QStringList names = fieldNames();
        if (section >= 0 && section < names.size())
            return names.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace quelt::db
