#pragma once

#include "core/db/Schema.h"
#include "core/db/ValueFormatter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QIODevice;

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

// Writes the output file of an export, in the legacy code page, each line ended by CR LF:
//   the header, the set's column list exactly as stored (always comma-separated, no quotes);
//   then one line per row: every value in double quotes, the chosen separator between values.
// Characters inside a value, quotes and separators included, are written unchanged. A value's text
// comes from the ValueFormatter, except that the column "BillingAmountMonthName" gives the full
// name of its month and, when asked, a column "SerialNumber" (any case) its first 8 characters.
class ExportWriter
{
public:
    ExportWriter(QIODevice &device, const QStringList &columns, const ExportOptions &options);
    ~ExportWriter();

    // Each throws ExchangeError when the device refuses the bytes.
    void writeHeader(const QString &columnList);
    void writeRow(const QVariantList &values);
    // Writes what is still buffered.
    void flush();

    // The text of one value of column `index`.
    QString valueText(int index, const QVariant &value) const;

private:
    struct Column
    {
        std::optional<db::schema::ColumnKind> kind;
        bool monthName = false;
        bool serialNumber = false;
    };

    QIODevice &m_device;
    QList<Column> m_columns;
    db::ValueFormatter m_formatter;
    QChar m_separator;
    bool m_cutSerials;
    QString m_buffer;
};

} // namespace quelt::exchange
