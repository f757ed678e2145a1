#include "ExportRun.h"

#include "ExchangeError.h"
#include "ExportSetFile.h"
#include "ExportStatement.h"

#include "core/common/CheckedFile.h"
#include "core/common/ProgressSink.h"
#include "core/db/DbError.h"
#include "core/db/SqlDialect.h"

#include <QSqlQuery>

namespace quelt::exchange {

ExportRun::ExportRun(QSqlDatabase db, ProgressSink &progress)
    : m_db(std::move(db))
    , m_progress(progress)
{
}

ExportRun::Outcome ExportRun::run(const QString &setFile, const QString &outputFile, const ExportOptions &options)
{
    m_rowCount = 0;
    m_unwritable = {};
    m_progress.setRange(0, 0);
    m_progress.setPosition(0);

    const QStringList lines = ExportSetFile::readLines(setFile);
    const ExportSet set = ExportSetFile::parse(lines);
    const ExportStatement statement
        = ExportStatement::build(set, sourceColumns(m_db, set.source), *m_db.driver(), options.locale);

    // Every row is read and formatted before the file is touched: the result is read to its end
    // before anything else happens on the connection, a set without rows leaves the file as it
    // was, and the number of rows is known for the progress.
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    db::prepare(query, statement.sql);
    statement.bindFilter(query, db::SqlDialect::forDatabase(m_db));
    db::exec(query);
    ExportWriter writer(statement.columns, options);
    writer.writeHeader(ExportSetFile::columnList(lines));
    while (query.next()) {
        writer.writeRow(query);
        ++m_rowCount;
    }
    query.finish();
    writer.finish();
    m_unwritable = writer.unwritable();
    if (m_rowCount == 0)
        return Outcome::NoRows;

    // The file is written beside its target and renamed over it when whole: a failure, a kill or a
    // full disk leaves the file as it was.
    m_progress.setRange(0, m_rowCount);
    try {
        CheckedFile file(outputFile);
        int written = 0;
        for (const ExportWriter::Block &block : writer.blocks()) {
            for (int row = 0; row < block.rows; ++row)
                m_progress.setPosition(++written);
            file.write(block.bytes);
        }
        file.commit();
    } catch (const FileWriteError &e) {
        throw ExchangeError(e.message());
    }
    return Outcome::Written;
}

} // namespace quelt::exchange
