#pragma once

#include "ReportGrid.h"

#include <QHash>

#include <vector>

namespace quelt::report {

// What the spreadsheet formats keep of a cell's look: weight, slant, alignment, line breaks and
// the number format of a typed value. Cells with the same key share one style.
struct CellStyle
{
    enum class Align {
        Left,
        Center,
        Right
    };
    bool bold = false;
    bool italic = false;
    Align align = Align::Left;
    bool wrap = false;
    std::optional<CellNumber> number; // the typed value and how it is shown

    static CellStyle of(const PreparedReport &report, const GridCell &cell);

    // Equal for cells that share a style: the flags packed in one word, and the number's text
    // around its digits.
    struct Key
    {
        quint32 flags = 0;
        QString prefix;
        QString suffix;
        bool operator==(const Key &) const = default;
    };
    Key key() const;
};

size_t qHash(const CellStyle::Key &key, size_t seed = 0) noexcept;

// The distinct looks of a grid's cells, numbered from 0 in the order they are first met; the
// formats write a style per look and name it by its number.
class CellLooks
{
public:
    // The number of the style's look; `added` tells whether it is new.
    int find(const CellStyle &style, bool *added = nullptr);
    const std::vector<CellStyle> &all() const { return m_looks; }

private:
    QHash<CellStyle::Key, int> m_numbers;
    std::vector<CellStyle> m_looks;
};

} // namespace quelt::report
