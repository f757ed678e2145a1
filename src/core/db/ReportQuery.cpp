/*
 * Runs a report's line-kept statement on its data set: open() sets the lines' current text, then
 * every parameter, then opens, so each run uses the latest rewrite.
 */
#include "ReportQuery.h"

#include "DataSet.h"

namespace quelt::db {

ReportQuery::ReportQuery(DataSet *dataSet, SqlLines designed)
    : m_dataSet(dataSet)
    , m_sql(std::move(designed))
{
}

void ReportQuery::open(const QVariantMap &parameters)
{
    m_dataSet->setSql(m_sql.text());
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        m_dataSet->setParameter(it.key(), it.value());
    m_dataSet->open();
}

void ReportQuery::close()
{
    m_dataSet->close();
}

bool ReportQuery::isOpen() const
{
    return m_dataSet->isOpen();
}

} // namespace quelt::db
