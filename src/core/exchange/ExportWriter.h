#pragma once

#include "UnwritableCharacters.h"

#include "core/db/Schema.h"
#include "core/db/ValueFormatter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlQuery;

namespace quelt {
class LegacyCodePage;
}

namespace quelt::exchange {

// How the output file writes its values.
struct ExportOptions
{
    // Between two values of a row (the header always uses commas).
    QChar separator = QLatin1Char(',');
    // Serial numbers cut to their first 8 characters.
    bool eightCharacterSerials = false;
    // Numbers, dates and month names in this locale's format.
    QLocale locale;
};

// The bytes of an export's output file, in the legacy code page (UTF-8 without a byte-order mark
// when the site chose UTF-8), each line ended by CR LF:
//   the header, the set's column list exactly as stored (always comma-separated, no quotes);
//   then one line per row: every value in double quotes, the chosen separator between values.
// Characters inside a value, quotes and separators included, are written unchanged. A value's text
// comes from the ValueFormatter, except that the column "BillingAmountMonthName" gives the full
// name of its month and, when asked, a column "SerialNumber" (any case) its first 8 characters.
// A character the code page cannot hold is written as "?" and counted with its value.
class ExportWriter
{
public:
    ExportWriter(const QStringList &columns, const ExportOptions &options);

    void writeHeader(const QString &columnList);
    // The query's current row, its columns in the order given.
    void writeRow(const QSqlQuery &query);
    void writeRow(const QVariantList &values);

    // The output in blocks of whole lines, each with the number of rows it holds (the header
    // counts none). finish() converts the lines not yet in a block.
    struct Block
    {
        QByteArray bytes;
        int rows = 0;
    };
    void finish();
    const QList<Block> &blocks() const { return m_blocks; }

    // The characters written as "?" so far.
    const UnwritableCharacters &unwritable() const { return m_unwritable; }

    // The text of one value of column `index`.
    QString valueText(int index, const QVariant &value) const;

private:
    struct Column
    {
        std::optional<db::schema::ColumnKind> kind;
        bool monthName = false;
        bool serialNumber = false;
    };

    template<typename ValueAt>
    void appendRow(ValueAt valueAt);
    void convert();

    const LegacyCodePage &m_codePage;
    QList<Column> m_columns;
    db::ValueFormatter m_formatter;
    QChar m_separator;
    bool m_cutSerials;
    QString m_pending;
    int m_pendingRows = 0;
    QList<Block> m_blocks;
    UnwritableCharacters m_unwritable;
};

} // namespace quelt::exchange
