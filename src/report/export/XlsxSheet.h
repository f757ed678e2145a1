#pragma once

// The worksheet and style sheet of an Office Open XML workbook made from the grid: one sheet, the
// pages one below the other with a page break before each page's first row, spans merged, numbers
// and dates typed and shown with the report's decimals, prefix and suffix, printed on the report's
// paper and orientation with a page's columns fitted to the paper's width.
//
// The sheet is written a part at a time, so a package can take it as it is compressed; the cell
// formats it named are known once it was written, and the style sheet is asked for after it.

#include "CellStyle.h"
#include "MarkupBuffer.h"
#include "ReportGrid.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <vector>

namespace quelt {
class CheckedFile;
}

namespace quelt::report {

class XlsxSheet
{
public:
    // The most characters a cell holds.
    static constexpr qsizetype MaxText = 32767;
    // The most page breaks a sheet holds.
    static constexpr int MaxBreaks = 1023;

    // A text too long for a cell fails through `file`.
    XlsxSheet(const PreparedReport &report, const ReportGrid &grid, const CheckedFile &file);

    // Appends the next part of the worksheet to `out`; false once all of it was written.
    bool next(MarkupBuffer &out);
    // The pages written so far.
    int pagesDone() const { return std::max(0, m_page); }
    // The style sheet of the cell formats the worksheet named.
    QByteArray styles() const;

private:
    void writeHead(MarkupBuffer &out);
    void writeRow(MarkupBuffer &out, const GridRow &row);
    void writeCell(MarkupBuffer &out, const GridCell &cell);
    bool writeTail(MarkupBuffer &out);
    void writePageSetup(MarkupBuffer &out);
    void reference(MarkupBuffer &out, int column, int row) const;

    const PreparedReport &m_report;
    const ReportGrid &m_grid;
    const CheckedFile &m_file;
    CellLooks m_looks;
    QList<QByteArray> m_columnNames; // "A", "B", ..
    // The spans to merge, written after the cells a slice at a time.
    struct Merge
    {
        int row; // counted from 1
        int column;
        int lastRow;
        int lastColumn;
    };
    std::vector<Merge> m_merges;
    size_t m_mergesWritten = 0;
    std::vector<int> m_breaks; // the last row of each page but the last (counted from 1)

    // Where the writing stands: the page (-1 before the head, past the last before the tail), the
    // row in it, and the page's first row in the sheet (from 0).
    int m_page = -1;
    int m_row = 0;
    int m_top = 0;
};

} // namespace quelt::report
