/*
 * Writes the grid as a single XML Spreadsheet 2003 document, with no package around it. A first
 * pass over all cells collects their distinct looks, because the Styles element has to come before
 * the table. A second pass walks the cells in exactly the same order and takes each cell's look
 * index from that list. Row breaks are gathered in a separate buffer while the rows are written,
 * because they belong after WorksheetOptions, at the end of the worksheet.
 */
#include "XmlSpreadsheetExport.h"

#include "CellStyle.h"
#include "MarkupBuffer.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

void points(MarkupBuffer &out, double millimetres)
{
    // Widths and heights are written in points to two decimals, for example 10 mm becomes 28.35.
    out.fixed(millimetres * PointsPerMm, 2);
}

void styleElement(MarkupBuffer &out, int look, const CellStyle &style)
{
    // Indexed by the alignment's integer value, so CellStyle's alignment must stay within these
    // three values, in this order.
    static const char *const horizontal[] = {"Left", "Center", "Right"};
    // Look indices count from 0, and IDs count from "s1". The cells name these same IDs as "s"
    // plus index plus one.
    out << "<Style ss:ID=\"s" << (look + 1) << "\"><Alignment ss:Horizontal=\"" << horizontal[int(style.align)]
        << "\" ss:Vertical=\"Top\"";
    if (style.wrap)
        out << " ss:WrapText=\"1\"";
    out << "/>";
    if (style.bold || style.italic) {
        out << "<Font";
        if (style.bold)
            out << " ss:Bold=\"1\"";
        if (style.italic)
            out << " ss:Italic=\"1\"";
        out << "/>";
    }
    if (style.number) {
        out << "<NumberFormat ss:Format=\"";
        out.xml(style.number->spreadsheetFormat()) << "\"/>";
    }
    out << "</Style>\n";
}

// A typed look belongs to a cell whose value is that number or date-time.
void data(MarkupBuffer &out, const GridCell &cell, const CellStyle &look)
{
    if (!look.number) {
        out << "<Data ss:Type=\"String\">";
        out.xml(cell.text);
    } else if (look.number->kind == CellNumber::Kind::Number) {
        out << "<Data ss:Type=\"Number\">";
        // A typed look assumes the cell holds a value, because `cell.value` is dereferenced
        // without a check.
        out.number(cell.value->toDouble());
    } else {
        const QDateTime dateTime = cell.value->toDateTime();
        out << "<Data ss:Type=\"DateTime\">";
        // The date-time is followed by milliseconds padded to three digits, for example 09:05:00
        // and 250 ms gives "09:05:00.250".
        out.isoDateTime(dateTime) << '.';
        out.padded(dateTime.time().msec(), 3);
    }
    out << "</Data>";
}

} // namespace

QString XmlSpreadsheetExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportXml);
}

void XmlSpreadsheetExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                                     ExportProgress &progress) const
{
    // The styles come before the sheet: the looks of all cells first.
    CellLooks looks;
    // Holds one look index per cell, in page, row and cell order. The writing loop below consumes
    // it with a single iterator, so both loops must visit the cells identically.
    std::vector<int> cellLooks;
    for (const GridPage &page : grid.pages()) {
        for (const GridRow &row : page.rows) {
            for (const GridCell &cell : row.cells)
                cellLooks.push_back(looks.find(CellStyle::of(report, cell)));
        }
    }

    MarkupBuffer out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
           " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
           "<Styles>\n<Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Vertical=\"Top\"/></Style>\n";
    for (size_t look = 0; look < looks.all().size(); ++look)
        styleElement(out, int(look), looks.all()[look]);
    // Both counts are at least 1, so an empty grid still declares a one-by-one table.
    out << "</Styles>\n<Worksheet ss:Name=\"Report\">\n<Table ss:ExpandedColumnCount=\""
        << std::max(1, grid.columnCount()) << "\" ss:ExpandedRowCount=\"" << std::max(1, grid.rowCount()) << "\">\n";
    for (double width : grid.columnWidths()) {
        out << "<Column ss:Width=\"";
        points(out, width);
        out << "\"/>\n";
    }

    MarkupBuffer breaks;
    int top = 0;
    auto look = cellLooks.cbegin();
    int done = 0;
    for (const GridPage &page : grid.pages()) {
        // Reports the number of pages already written before each page starts.
        progress.step(done++);
        // No break is written while `top` is 0, so no break comes before the first page or before
        // any page that only empty pages precede. A later page's break is its first row counted
        // from 0, for example 40 after a first page of 40 rows.
        if (top > 0)
            breaks << "<RowBreak><Row>" << top << "</Row></RowBreak>";
        for (const GridRow &row : page.rows) {
            out << "<Row ss:Height=\"";
            points(out, row.height);
            out << "\">";
            for (const GridCell &cell : row.cells) {
                // The column is given explicitly, counting from 1, because cells covered by spans
                // leave gaps in the row.
                out << "<Cell ss:Index=\"" << (cell.column + 1) << "\" ss:StyleID=\"s" << (*look + 1) << '"';
                if (cell.columnSpan > 1)
                    out << " ss:MergeAcross=\"" << (cell.columnSpan - 1) << '"';
                if (cell.rowSpan > 1)
                    out << " ss:MergeDown=\"" << (cell.rowSpan - 1) << '"';
                out << '>';
                data(out, cell, looks.all()[size_t(*look++)]);
                out << "</Cell>";
            }
            out << "</Row>\n";
        }
        top += int(page.rows.size());
    }
    out << "</Table>\n<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">";
    // The report's orientation, its columns fitted to the paper's width (their widths count
    // characters of the viewer's font).
    if (!report.pages.isEmpty() && report.pages.first().size.width() > report.pages.first().size.height())
        out << "<PageSetup><Layout x:Orientation=\"Landscape\"/></PageSetup>";
    // Fits the columns to one page width and leaves the height free, whatever the viewer's font.
    out << "<FitToPage/><Print><FitWidth>1</FitWidth><FitHeight>0</FitHeight></Print>";
    out << "</WorksheetOptions>\n";
    if (breaks.size() > 0)
        out << "<PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\"><RowBreaks>" << breaks.bytes()
            << "</RowBreaks></PageBreaks>\n";
    out << "</Worksheet>\n</Workbook>\n";
    // Pushes what is still buffered into the checked file.
    out.flush();
}

} // namespace quelt::report
