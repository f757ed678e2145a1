#include "CellStyle.h"

#include "TabularExport.h"

namespace quelt::report {

CellStyle CellStyle::of(const PreparedReport &report, const GridCell &cell)
{
    CellStyle style;
    const ReportFont &font = cellFont(report, cell);
    style.bold = font.bold;
    style.italic = font.italic;
    const Qt::Alignment alignment = Qt::Alignment(cell.alignment);
    style.align = alignment & Qt::AlignRight ? Align::Right : alignment & Qt::AlignHCenter ? Align::Center : Align::Left;
    style.wrap = cell.text.contains(QLatin1Char('\n'));
    style.number = cellNumber(cell);
    return style;
}

QString CellStyle::key() const
{
    return QStringLiteral("%1%2%3%4|").arg(int(bold)).arg(int(italic)).arg(int(align)).arg(int(wrap))
        + (number ? number->spreadsheetFormat() : QString());
}

} // namespace quelt::report
