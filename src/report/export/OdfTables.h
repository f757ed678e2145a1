#pragma once

// The body and automatic styles of OpenDocument tables made from the grid, for the spreadsheet
// (the pages one below the other in one table, a page break before each page's first row) and for
// the text document (a table per page, each after a page break).
//
// content.xml is written a part at a time, so a package can take it as it is compressed: the
// styles are gathered over the whole grid first, since they come before the tables.

#include "CellStyle.h"
#include "MarkupBuffer.h"
#include "ReportGrid.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace quelt::report {

class OdfTables
{
public:
    enum class Document {
        Spreadsheet,
        Text
    };

    OdfTables(const PreparedReport &report, const ReportGrid &grid, Document document);

    // Appends the next part of content.xml to `out`; false once all of it was written.
    bool next(MarkupBuffer &out);
    // The pages written so far.
    int pagesDone() const { return m_page; }

    static QByteArray styles(const PreparedReport &report, Document document);

private:
    void gatherStyles(const PreparedReport &report);
    void writeColumns(const std::vector<std::vector<int>> &looksInColumn);
    void writeHead(MarkupBuffer &out);
    void writeTableStart(MarkupBuffer &out, int page);
    void writeRow(MarkupBuffer &out, const GridPage &page, int row);
    void writeCell(MarkupBuffer &out, const GridCell &cell, int look);
    void writePageEnd(MarkupBuffer &out, const GridPage &page);
    void writeTail(MarkupBuffer &out);

    const ReportGrid &m_grid;
    Document m_document;
    CellLooks m_looks;
    std::vector<int> m_cellLooks; // every cell's look, in the order they are written
    std::vector<int> m_rowStyles; // every row's style
    std::vector<int> m_columnLooks; // each column's default look, or -1
    MarkupBuffer m_styles;
    MarkupBuffer m_columns;

    // Where the writing stands.
    enum class Part {
        Head,
        Pages,
        Tail,
        Done
    };
    Part m_part = Part::Head;
    int m_page = 0;
    int m_row = -1; // -1: the page's start
    size_t m_nextCell = 0;
    size_t m_nextRow = 0;
    std::optional<CoveredCells> m_covered;
};

} // namespace quelt::report
