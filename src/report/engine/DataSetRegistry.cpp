#include "DataSetRegistry.h"

#include "core/db/DbError.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace quelt::report {

namespace {

// One value as the report language sees it. Columns the schema knows are typed by their kind, the
// way the data module reads them (dates naive, flags Boolean, money exact); others by the driver's type.
ReportValue typed(const QString &field, QMetaType::Type driverType, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (db::schema::kindOfColumn(field).value_or(db::schema::ColumnKind::Text)) {
    case db::schema::ColumnKind::DateTime: {
        const QDateTime dt = readDateTime(value);
        return dt.isValid() ? ReportValue(dt) : ReportValue();
    }
    case db::schema::ColumnKind::Flag:
        if (value.typeId() == QMetaType::QString)
            return value.toString().trimmed() == QLatin1String("1")
                || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return value.toBool();
    case db::schema::ColumnKind::Money:
        if (const auto money = Money::fromVariant(value))
            return *money;
        return ReportValue::fromVariant(value);
    case db::schema::ColumnKind::Counter:
    case db::schema::ColumnKind::Integer:
    case db::schema::ColumnKind::Generated: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        return ok ? ReportValue(n) : ReportValue::fromVariant(value);
    }
    case db::schema::ColumnKind::Text:
        break;
    }
    // Computed numeric columns arrive as exact text under the high-precision policy.
    if (driverType == QMetaType::Double && value.typeId() == QMetaType::QString) {
        if (const auto money = Money::parse(value.toString()))
            return *money;
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        return ok ? ReportValue(d) : ReportValue(value.toString());
    }
    return ReportValue::fromVariant(value);
}

} // namespace

ReportDataSet::ReportDataSet(const QString &name, const QStringList &fields)
    : m_name(name)
    , m_fields(fields)
{
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i).toLower(), i);
}

int ReportDataSet::fieldIndex(const QString &field) const
{
    return m_index.value(field.toLower(), -1);
}

void ReportDataSet::appendRow(QList<ReportValue> row)
{
    row.resize(m_fields.size());
    m_rows.append(std::move(row));
}

std::unique_ptr<ReportDataSet> DataSetRegistry::typedRows(const QString &name, const QStringList &fields,
                                                         const QList<QVariantList> &rows)
{
    auto set = std::make_unique<ReportDataSet>(name, fields);
    for (const QVariantList &row : rows) {
        QList<ReportValue> values;
        values.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = row.value(i);
            values.append(typed(fields.at(i), QMetaType::Type(v.typeId()), v));
        }
        set->appendRow(std::move(values));
    }
    return set;
}

void DataSetRegistry::addRows(const QString &name, const QStringList &fields, const QList<QVariantList> &rows)
{
    Entry &entry = m_entries[name.toLower()];
    entry.name = name;
    entry.rows = typedRows(name, fields, rows);
    entry.query.reset();
    entry.reader = nullptr;
}

void DataSetRegistry::bind(const QString &name, QSqlQuery query)
{
    Entry &entry = m_entries[name.toLower()];
    entry.name = name;
    entry.rows.reset();
    entry.query = std::move(query);
    entry.reader = nullptr;
}

void DataSetRegistry::bindReader(const QString &name, Reader reader)
{
    Entry &entry = m_entries[name.toLower()];
    entry.name = name;
    entry.rows.reset();
    entry.query.reset();
    entry.reader = std::move(reader);
}

void DataSetRegistry::remove(const QString &name)
{
    m_entries.erase(name.toLower());
}

void DataSetRegistry::clear()
{
    m_entries.clear();
}

bool DataSetRegistry::contains(const QString &name) const
{
    return m_entries.count(name.toLower()) > 0;
}

QStringList DataSetRegistry::names() const
{
    QStringList list;
    for (const auto &[key, entry] : m_entries)
        list.append(entry.name);
    return list;
}

const ReportDataSet *DataSetRegistry::dataSet(const QString &name)
{
    const auto it = m_entries.find(name.toLower());
    if (it == m_entries.end())
        return nullptr;
    Entry &entry = it->second;
    if (!entry.rows && entry.query) {
        entry.rows = read(entry.name, *entry.query);
        entry.query.reset();
    } else if (!entry.rows && entry.reader) {
        const Rows read = entry.reader();
        entry.rows = typedRows(entry.name, read.fields, read.rows);
        entry.reader = nullptr;
    }
    return entry.rows.get();
}

std::unique_ptr<ReportDataSet> DataSetRegistry::read(const QString &name, QSqlQuery &query)
{
    if (!query.isActive() && !query.exec())
        throw db::DbError(QStringLiteral("data set ") + name, query.lastError());
    const QSqlRecord record = query.record();
    QStringList fields;
    QList<QMetaType::Type> types;
    for (int i = 0; i < record.count(); ++i) {
        fields.append(record.fieldName(i));
        types.append(QMetaType::Type(record.field(i).metaType().id()));
    }
    auto set = std::make_unique<ReportDataSet>(name, fields);
    while (query.next()) {
        QList<ReportValue> row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row.append(typed(fields.at(i), types.at(i), query.value(i)));
        set->appendRow(std::move(row));
    }
    if (query.lastError().isValid())
        throw db::DbError(QStringLiteral("data set ") + name, query.lastError());
    query.finish();
    return set;
}

} // namespace quelt::report
