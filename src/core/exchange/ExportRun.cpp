#include "ExportRun.h"

#include "ExchangeError.h"
#include "ExportSetFile.h"
#include "ExportStatement.h"

#include "core/common/ProgressSink.h"
#include "core/db/DbError.h"
#include "core/db/SqlDialect.h"

#include <QFile>
#include <QSqlQuery>

namespace quelt::exchange {

namespace {

// Every row of the statement, read to its end before anything is written (one active result per
// connection, and the count is needed first for the progress).
QList<QVariantList> readRows(QSqlDatabase db, const ExportStatement &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    db::prepare(query, statement.sql);
    if (statement.hasFilter)
        db::SqlDialect::forDatabase(db).bind(query, ExportStatement::FilterPlaceholder, statement.filterValue);
    db::exec(query);
    QList<QVariantList> rows;
    const int columns = int(statement.columns.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    query.finish();
    return rows;
}

} // namespace

ExportRun::ExportRun(QSqlDatabase db, ProgressSink &progress)
    : m_db(std::move(db))
    , m_progress(progress)
{
}

ExportRun::Outcome ExportRun::run(const QString &setFile, const QString &outputFile, const ExportOptions &options)
{
    m_rowCount = 0;
    m_progress.setRange(0, 0);
    m_progress.setPosition(0);

    const QStringList lines = ExportSetFile::readLines(setFile);
    const ExportSet set = ExportSetFile::parse(lines);
    const ExportStatement statement = ExportStatement::build(set, sourceColumns(m_db, set.source), *m_db.driver());
    const QList<QVariantList> rows = readRows(m_db, statement);
    m_rowCount = int(rows.size());
    if (rows.isEmpty())
        return Outcome::NoRows;

    m_progress.setRange(0, m_rowCount);
    QFile file(outputFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExchangeError(QStringLiteral("Cannot create the output file %1: %2").arg(outputFile, file.errorString()));
    ExportWriter writer(file, statement.columns, options);
    writer.writeHeader(ExportSetFile::columnList(lines));
    for (int row = 0; row < m_rowCount; ++row) {
        m_progress.setPosition(row + 1);
        writer.writeRow(rows.at(row));
    }
    writer.flush();
    return Outcome::Written;
}

} // namespace quelt::exchange
