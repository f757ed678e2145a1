/*
 * Builds an export's output text row by row and converts it to the code page in blocks of whole
 * lines. Each row is appended to m_pending and counted, and its unwritable characters are
 * recorded. Once m_pending reaches BlockSize it is encoded into a Block with its row count.
 * finish() converts the rest, so blocks() is complete only after finish().
 */
#include "ExportWriter.h"

#include "core/common/LegacyCodePage.h"

#include <QSqlQuery>

namespace quelt::exchange {

namespace {

// Lines are converted to the code page in blocks of about this many characters.
constexpr qsizetype BlockSize = 64 * 1024;
const QString LineEnd = QStringLiteral("\r\n");

} // namespace

ExportWriter::ExportWriter(const QStringList &columns, const ExportOptions &options)
    : m_codePage(LegacyCodePage::current())
    , m_formatter(options.locale)
    , m_separator(options.separator)
    , m_cutSerials(options.eightCharacterSerials)
{
    for (const QString &name : columns) {
        Column column;
        column.kind = db::schema::kindOfColumn(name);
        column.monthName = name == QLatin1String("BillingAmountMonthName");
        column.serialNumber = name.toUpper() == QLatin1String("SERIALNUMBER");
        m_columns << column;
    }
    // The extra room lets the row that crosses BlockSize usually be appended without regrowing.
    m_pending.reserve(BlockSize + 1024);
}

QString ExportWriter::valueText(int index, const QVariant &value) const
{
    const Column &column = m_columns.at(index);
    if (column.monthName)
        return m_formatter.monthName(value);
    const QString text = m_formatter.text(value, column.kind);
    // The cut comes after formatting and only when the option is set: "ABCDEFGHIJ" becomes
    // "ABCDEFGH".
    return column.serialNumber && m_cutSerials ? text.left(8) : text;
}

void ExportWriter::writeHeader(const QString &columnList)
{
    m_pending += columnList;
    m_pending += LineEnd;
}

template<typename ValueAt>
void ExportWriter::appendRow(ValueAt valueAt)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            m_pending += m_separator;
        const QString text = valueText(i, valueAt(i));
        m_unwritable.add(text, m_codePage.unmappable(text));
        m_pending += QLatin1Char('"');
        m_pending += text;
        m_pending += QLatin1Char('"');
    }
    m_pending += LineEnd;
    ++m_pendingRows;
    // The check runs after a whole row, so a block never splits a line and its row count matches
    // its lines.
    if (m_pending.size() >= BlockSize)
        convert();
}

void ExportWriter::writeRow(const QSqlQuery &query)
{
    appendRow([&query](int i) { return query.value(i); });
}

void ExportWriter::writeRow(const QVariantList &values)
{
    appendRow([&values](int i) { return values.value(i); });
}

void ExportWriter::finish()
{
    convert();
}

void ExportWriter::convert()
{
    if (m_pending.isEmpty())
        return;
    m_blocks.append({m_codePage.encode(m_pending), m_pendingRows});
    m_pending.clear();
    m_pendingRows = 0;
}

} // namespace quelt::exchange
