/*
 * Turns rows handed over by a caller into report values and keeps them under names matched without
 * regard to case. typed converts each cell by its FieldKind, and typedRows applies it to a whole
 * DataRows to build a ReportDataSet. The registry stores either the typed set at once or a reader
 * that dataSet calls on first use; after that call only the typed set is kept.
 */
#include "DataSetRegistry.h"

#include "core/common/NaiveDateTime.h"

namespace quelt::report {

namespace {

// A computed figure that arrived as exact text: an amount when it has at most four decimals.
ReportValue figure(const QString &text)
{
    // Text that Money::parse accepts becomes an amount; other numeric text becomes a double;
    // anything else stays text.
    if (const auto money = Money::parse(text))
        return *money;
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? ReportValue(d) : ReportValue(text);
}

// One value as the report language sees it, by the kind of its field.
ReportValue typed(FieldKind kind, const QVariant &value)
{
    // Null and invalid cells become an empty value for every kind.
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case FieldKind::DateTime: {
        const QDateTime dt = readDateTime(value);
        // An unreadable date-time gives an empty value rather than the raw text.
        return dt.isValid() ? ReportValue(dt) : ReportValue();
    }
    case FieldKind::Flag:
        // As text, only "1" after trimming, or "true" in any letter case, is true; "yes" and "0"
        // are false.
        if (value.typeId() == QMetaType::QString)
            return value.toString().trimmed() == QLatin1String("1")
                || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return value.toBool();
    case FieldKind::Money:
        if (const auto money = Money::fromVariant(value))
            return *money;
        // A value that is not an amount falls through to fromVariant below.
        break;
    case FieldKind::Integer: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // A failed conversion keeps the value as read instead of turning it into zero.
        return ok ? ReportValue(n) : ReportValue::fromVariant(value);
    }
    case FieldKind::Number:
        if (value.typeId() == QMetaType::QString)
            return figure(value.toString());
        break;
    case FieldKind::AsRead:
        break;
    }
    return ReportValue::fromVariant(value);
}

} // namespace

ReportDataSet::ReportDataSet(const QString &name, const QStringList &fields)
    : m_name(name)
    , m_fields(fields)
{
    // Keys are lower-cased; when two field names differ only in case, the later position wins.
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i).toLower(), i);
}

int ReportDataSet::fieldIndex(const QString &field) const
{
    return m_index.value(field.toLower(), -1);
}

void ReportDataSet::appendRow(QList<ReportValue> row)
{
    // Short rows are padded with empty values and long rows are cut to the field count.
    row.resize(m_fields.size());
    m_rows.append(std::move(row));
}

std::unique_ptr<ReportDataSet> DataSetRegistry::typedRows(const QString &name, const DataRows &rows)
{
    const QStringList &fields = rows.fields;
    auto set = std::make_unique<ReportDataSet>(name, fields);
    for (const QVariantList &row : rows.rows) {
        QList<ReportValue> values;
        values.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            values.append(typed(rows.kinds.value(i, FieldKind::AsRead), row.value(i)));
        set->appendRow(std::move(values));
    }
    return set;
}

void DataSetRegistry::addRows(const QString &name, const DataRows &rows)
{
    // Adding under an existing name replaces its rows, drops any pending reader and keeps the
    // latest spelling.
    Entry &entry = m_entries[name.toLower()];
    entry.name = name;
    entry.rows = typedRows(name, rows);
    entry.reader = nullptr;
}

void DataSetRegistry::addRows(const QString &name, const QStringList &fields, const QList<QVariantList> &rows)
{
    addRows(name, DataRows{fields, {}, rows});
}

void DataSetRegistry::bindReader(const QString &name, Reader reader)
{
    Entry &entry = m_entries[name.toLower()];
    entry.name = name;
    // Rows already typed are dropped, so the next dataSet call runs the new reader.
    entry.rows.reset();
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
    // Names come out in order of their lower-case keys, each spelled as last given.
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
    // When the reader throws, it stays bound, so the next call tries again.
    if (!entry.rows && entry.reader) {
        entry.rows = typedRows(entry.name, entry.reader());
        entry.reader = nullptr;
    }
    return entry.rows.get();
}

} // namespace quelt::report
