#pragma once

#include "ExportWriter.h"

#include <QSqlDatabase>
#include <QString>

namespace quelt {
class ProgressSink;
}

namespace quelt::exchange {

// Runs one export set: reads its file, builds its statement against the source's real columns,
// reads the rows and writes them to the output file. The progress goes from 0 to the number of
// rows, one step per row written.
class ExportRun
{
public:
    enum class Outcome {
        Written,
        NoRows, // the output file was neither created nor changed
    };

    ExportRun(QSqlDatabase db, ProgressSink &progress);

    // Throws ExchangeError (set file, names, output file) or DbError. The output file is replaced
    // only when the new one is whole: after a failure it is as it was.
    Outcome run(const QString &setFile, const QString &outputFile, const ExportOptions &options);

    // The rows of the last run.
    int rowCount() const { return m_rowCount; }
    // The characters of the last run that the code page could not hold.
    const UnwritableCharacters &unwritable() const { return m_unwritable; }

private:
    QSqlDatabase m_db;
    ProgressSink &m_progress;
    int m_rowCount = 0;
    UnwritableCharacters m_unwritable;
};

} // namespace quelt::exchange
