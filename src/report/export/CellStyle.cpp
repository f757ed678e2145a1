/*
 * Reduces a grid cell to the look that the spreadsheet exports write, and gives each distinct look
 * a number. key() packs the flags and number settings into one word, plus the texts around the
 * digits, so equal looks hash equal. CellLooks::find maps each key to a number in the order the
 * keys are first met.
 */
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
    // Right wins over centre when both flags are set, and anything else is left.
    style.align = alignment & Qt::AlignRight ? Align::Right
        : alignment & Qt::AlignHCenter       ? Align::Center
                                             : Align::Left;
    style.wrap = cell.text.contains(QLatin1Char('\n'));
    style.number = cellNumber(cell);
    return style;
}

CellStyle::Key CellStyle::key() const
{
    Key key;
    // Bits 0 and 1 hold weight and slant, bits 2 and 3 the alignment, and bit 4 the wrap; bit 5
    // below marks a number.
    key.flags = quint32(bold) | quint32(italic) << 1 | quint32(align) << 2 | quint32(wrap) << 4;
    if (number) {
        // The decimals take the high bits: a number format shows at most a few dozen.
        key.flags |= 1u << 5 | quint32(number->kind) << 6 | quint32(number->grouping) << 7
            | quint32(number->withTime) << 8 | quint32(std::clamp(number->decimals, 0, 0xFFFF)) << 16;
        // A date-time number keeps its spreadsheet format in the prefix slot.
        key.prefix = number->kind == CellNumber::Kind::DateTime ? number->spreadsheetFormat() : number->prefix;
        key.suffix = number->suffix;
    }
    return key;
}

size_t qHash(const CellStyle::Key &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.flags, key.prefix, key.suffix);
}

int CellLooks::find(const CellStyle &style, bool *added)
{
    const CellStyle::Key key = style.key();
    const auto it = m_numbers.constFind(key);
    if (added)
        *added = it == m_numbers.cend();
    if (it != m_numbers.cend())
        return *it;
    // A new look takes the next free index, so the numbers stay equal to positions in m_looks.
    const int number = int(m_looks.size());
    m_numbers.insert(key, number);
    m_looks.push_back(style);
    return number;
}

} // namespace quelt::report
