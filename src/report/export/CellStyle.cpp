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
    // One character for the flags, then the number format: cheap to build for every cell.
    const char16_t flags = char16_t(0x40 | int(bold) | int(italic) << 1 | int(align) << 2 | int(wrap) << 4 | int(bool(number)) << 5);
    QString key(1, QChar(flags));
    if (number)
        key += number->spreadsheetFormat();
    return key;
}

} // namespace quelt::report
