/*
 * Writes a report's grid as one HTML document through a MarkupBuffer bound to the file: a head
 * with title and page styles, then one table per grid page, one tr per row and one td per cell.
 * The colgroup of column widths is built once in its own buffer and copied into every table.
 * Positions covered by another cell's span get no td, so colspan and rowspan line up.
 */
#include "HtmlExport.h"

#include "MarkupBuffer.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

namespace {

void millimetres(MarkupBuffer &out, double value)
{
    // One decimal, e.g. 19.84 becomes "19.8mm".
    out.fixed(value, 1) << "mm";
}

// The cell's alignment, weight and slant as a style attribute, when it has any.
void cellStyle(MarkupBuffer &out, const PreparedReport &report, const GridCell &cell)
{
    const Qt::Alignment alignment = Qt::Alignment(cell.alignment);
    const ReportFont &font = cellFont(report, cell);
    const bool right = alignment & Qt::AlignRight;
    // Right alignment wins when both right and centre flags are set.
    const bool center = !right && (alignment & Qt::AlignHCenter);
    // Left-aligned plain text gets no style attribute at all.
    if (!right && !center && !font.bold && !font.italic)
        return;
    out << " style=\"";
    if (right)
        out << "text-align:right;";
    else if (center)
        out << "text-align:center;";
    if (font.bold)
        out << "font-weight:bold;";
    if (font.italic)
        out << "font-style:italic;";
    out << '"';
}

} // namespace

QString HtmlExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportHtml);
}

void HtmlExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                           ExportProgress &progress) const
{
    MarkupBuffer out(&file);
    out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>";
    out.xml(report.title.isEmpty() ? QStringLiteral("Report") : report.title);
    out << "</title>\n"
           "<style>\n";
    // Printed on the report's paper, turned as the report is, so no column is cut at the right.
    if (!report.pages.isEmpty()) {
        const QSizeF paper = report.pages.first().size;
        out << "@page { size: ";
        millimetres(out, paper.width());
        out << ' ';
        millimetres(out, paper.height());
        out << "; margin: 5mm; }\n";
    }
    out << "body { font-family: Arial, \"Liberation Sans\", sans-serif; font-size: 10pt; }\n"
           "table.page { border-collapse: collapse; table-layout: fixed; margin-bottom: 2em; "
           "page-break-after: always; }\n"
           "td { vertical-align: top; padding: 0 1px; white-space: pre-wrap; overflow: hidden; }\n"
           "</style>\n</head>\n<body>\n";
    // A buffer without a file keeps all its bytes, so they can be copied into each table.
    MarkupBuffer colgroup;
    colgroup << "<colgroup>";
    for (double width : grid.columnWidths()) {
        colgroup << "<col style=\"width:";
        millimetres(colgroup, width);
        colgroup << "\"/>";
    }
    colgroup << "</colgroup>\n";

    for (int p = 0; p < grid.pages().size(); ++p) {
        const GridPage &page = grid.pages().at(p);
        progress.step(p);
        const CoveredCells covered(page, grid.columnCount());
        out << "<table class=\"page\" id=\"page" << (p + 1) << "\">\n" << colgroup.bytes();
        for (int r = 0; r < page.rows.size(); ++r) {
            const GridRow &row = page.rows.at(r);
            out << "<tr style=\"height:";
            millimetres(out, row.height);
            out << "\">";
            // The cells are walked alongside c, so row.cells must be in column order.
            auto cell = row.cells.begin();
            for (int c = 0; c < grid.columnCount();) {
                if (cell != row.cells.end() && cell->column == c) {
                    out << "<td";
                    if (cell->columnSpan > 1)
                        out << " colspan=\"" << cell->columnSpan << '"';
                    if (cell->rowSpan > 1)
                        out << " rowspan=\"" << cell->rowSpan << '"';
                    cellStyle(out, report, *cell);
                    out << '>';
                    out.xml(cell->text) << "</td>";
                    // Skips the columns the span takes, e.g. a cell at column 2 spanning 3 moves c
                    // to 5.
                    c += cell->columnSpan;
                    ++cell;
                    continue;
                }
                // An empty position gets an empty td to keep the column count; a covered one gets
                // nothing, since a spanning cell already fills it.
                if (!covered.covered(r, c))
                    out << "<td></td>";
                ++c;
            }
            out << "</tr>\n";
        }
        out << "</table>\n";
    }
    out << "</body>\n</html>\n";
    // Writes out the last, partly filled chunk.
    out.flush();
}

} // namespace quelt::report
