#pragma once

// The data sets a report reads, by the names templates give them. Rows are read once (all of
// them, then the query is finished) and kept, so preparing the report again after a drill-down
// click does not touch the database.

#include "ReportValue.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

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
    // Rows that a reader hands over: the field names and each row in their order.
    struct Rows
    {
        QStringList fields;
        QList<QVariantList> rows;
    };
    using Reader = std::function<Rows()>;

    // A data set of rows the caller has read (each row in the order of `fields`).
    void addRows(const QString &name, const QStringList &fields, const QList<QVariantList> &rows);
    // A query that is read when a report first uses the name: executed when it is not active yet,
    // every row read, then finished. Throws db::DbError when the query fails.
    void bind(const QString &name, QSqlQuery query);
    // Rows that the reader supplies when a report first uses the name; the reader may throw.
    void bindReader(const QString &name, Reader reader);
    void remove(const QString &name);
    void clear();

    bool contains(const QString &name) const;
    QStringList names() const;
    // The rows of a data set (read now when bound and not yet read), or nullptr for an unknown name.
    // Names match without regard to letter case. Throws db::DbError when a bound query fails.
    const ReportDataSet *dataSet(const QString &name);

private:
    struct Entry
    {
        QString name;
        std::unique_ptr<ReportDataSet> rows;
        std::optional<QSqlQuery> query;
        Reader reader;
    };
    static std::unique_ptr<ReportDataSet> typedRows(const QString &name, const QStringList &fields,
                                                    const QList<QVariantList> &rows);
    static std::unique_ptr<ReportDataSet> read(const QString &name, QSqlQuery &query);

    std::map<QString, Entry> m_entries; // by lower-case name
};

} // namespace quelt::report
