#pragma once

// The data sets a report reads, by the names templates give them. The caller hands over rows with
// the kind of each field (DataRows), or a reader that supplies them when a report first uses the
// name; either way they are typed once and kept, so preparing the report again after a drill-down
// click reads nothing again.

#include "DataRows.h"
#include "ReportValue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>

namespace quelt::report {

// The rows of one data set, as typed values.
class ReportDataSet
{
public:
    ReportDataSet(const QString &name, const QStringList &fields);

    QString name() const { return m_name; }
    QStringList fields() const { return m_fields; }
    // Field names match without regard to letter case (PostgreSQL folds unquoted aliases); -1 when
    // there is no such field.
    int fieldIndex(const QString &field) const;

    int rowCount() const { return int(m_rows.size()); }
    const QList<ReportValue> &row(int index) const { return m_rows.at(index); }
    void appendRow(QList<ReportValue> row);

private:
    QString m_name;
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QList<ReportValue>> m_rows;
};

class DataSetRegistry
{
public:
    using Reader = std::function<DataRows()>;

    // A data set of rows the caller has read.
    void addRows(const QString &name, const DataRows &rows);
    // The same, every field read as the caller typed it (FieldKind::AsRead).
    void addRows(const QString &name, const QStringList &fields, const QList<QVariantList> &rows);
    // Rows that the reader supplies when a report first uses the name; the reader may throw.
    void bindReader(const QString &name, Reader reader);
    void remove(const QString &name);
    void clear();

    bool contains(const QString &name) const;
    QStringList names() const;
    // The rows of a data set (read now when bound and not yet read), or nullptr for an unknown name.
    // Names match without regard to letter case. Lets through what the reader throws.
    const ReportDataSet *dataSet(const QString &name);

private:
    struct Entry
    {
        QString name;
        std::unique_ptr<ReportDataSet> rows;
        Reader reader;
    };
    static std::unique_ptr<ReportDataSet> typedRows(const QString &name, const DataRows &rows);

    std::map<QString, Entry> m_entries; // by lower-case name
};

} // namespace quelt::report
