#pragma once

#include "SqlLines.h"

#include <QVariantMap>

namespace quelt::db {

class DataSet;

// A read-only report query of the data module: its statement kept as numbered lines, which a
// report rewrites before each run and which keep the last rewrite for the rest of the program's run,
// and the data set that reads its rows. A report opens it only while it prepares and shows its pages.
class ReportQuery
{
public:
    ReportQuery() = default;
    ReportQuery(DataSet *dataSet, SqlLines designed);

    DataSet *dataSet() const { return m_dataSet; }
    SqlLines &sql() { return m_sql; }
    const SqlLines &sql() const { return m_sql; }

    // Runs the statement as its lines stand now, with the parameters (name without the colon ->
    // value), and reads every row. Throws DbError.
    void open(const QVariantMap &parameters);
    void close();
    bool isOpen() const;

private:
    DataSet *m_dataSet = nullptr;
    SqlLines m_sql;
};

// Closes a report query when it goes out of scope, whatever happened while it was open.
class ReportQueryCloser
{
public:
    explicit ReportQueryCloser(ReportQuery &query)
        : m_query(query)
    {
    }
    ~ReportQueryCloser() { m_query.close(); }
    ReportQueryCloser(const ReportQueryCloser &) = delete;
    ReportQueryCloser &operator=(const ReportQueryCloser &) = delete;

private:
    ReportQuery &m_query;
};

} // namespace quelt::db
