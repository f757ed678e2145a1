#include "ExportWriter.h"

#include "ExchangeError.h"

#include "core/common/LegacyCodePage.h"

#include <QIODevice>

namespace quelt::exchange {

namespace {

// Lines are converted and written in blocks of about this many characters.
constexpr qsizetype BlockSize = 64 * 1024;
const QString LineEnd = QStringLiteral("\r\n");

} // namespace

ExportWriter::ExportWriter(QIODevice &device, const QStringList &columns, const ExportOptions &options)
    : m_device(device)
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
    m_buffer.reserve(BlockSize + 1024);
}

ExportWriter::~ExportWriter()
{
    // What a failed run had written stays in the file; a failure here has been reported already
    // or cannot be reported from a destructor.
    try {
        flush();
    } catch (const ExchangeError &) {
    }
}

QString ExportWriter::valueText(int index, const QVariant &value) const
{
    const Column &column = m_columns.at(index);
    if (column.monthName)
        return m_formatter.monthName(value);
    const QString text = m_formatter.text(value, column.kind);
    return column.serialNumber && m_cutSerials ? text.left(8) : text;
}

void ExportWriter::writeHeader(const QString &columnList)
{
    m_buffer += columnList;
    m_buffer += LineEnd;
}

void ExportWriter::writeRow(const QVariantList &values)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            m_buffer += m_separator;
        m_buffer += QLatin1Char('"');
        m_buffer += valueText(i, values.value(i));
        m_buffer += QLatin1Char('"');
    }
    m_buffer += LineEnd;
    if (m_buffer.size() >= BlockSize)
        flush();
}

void ExportWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    const QByteArray bytes = LegacyCodePage::current().encode(m_buffer);
    m_buffer.clear();
    if (m_device.write(bytes) != bytes.size())
        throw ExchangeError(QStringLiteral("Cannot write the output file: %1").arg(m_device.errorString()));
}

} // namespace quelt::exchange
