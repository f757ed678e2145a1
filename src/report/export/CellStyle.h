#pragma once

#include "ReportGrid.h"

namespace quelt::report {

// What the spreadsheet formats keep of a cell's look: weight, slant, alignment, line breaks and
// the number format of a typed value. Cells with the same key share one style.
struct CellStyle
{
    enum class Align { Left, Center, Right };
    bool bold = false;
    bool italic = false;
    Align align = Align::Left;
    bool wrap = false;
    std::optional<CellNumber> number; // the typed value and how it is shown

    static CellStyle of(const PreparedReport &report, const GridCell &cell);
    // Equal for cells that share a style.
    QString key() const;
};

} // namespace quelt::report
