#include "OdfTables.h"

#include "CellStyle.h"
#include "MarkupBuffer.h"
#include "TabularExport.h"

#include <QHash>

#include <cmath>

namespace quelt::report {

namespace {

const char *const Namespaces = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                               " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                               " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                               " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                               " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                               " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
                               " office:version=\"1.2\"";

void mm(MarkupBuffer &out, double value)
{
    out.fixed(value, 2) << "mm";
}

// Whether a line has no tab, no space at its ends and no two spaces in a row.
bool plainLine(QStringView line)
{
    if (line.isEmpty() || line.front() == u' ' || line.back() == u' ')
        return false;
    bool space = false;
    for (const QChar c : line) {
        if (c == u'\t' || (space && c == u' '))
            return false;
        space = c == u' ';
    }
    return true;
}

// One line of a text as a paragraph: runs of spaces and tabs kept as ODF spells them (one space
// between words stays a space; more, or at the start or end, become <text:s/>).
void paragraph(MarkupBuffer &out, QStringView line)
{
    out << "<text:p>";
    // Most lines have single spaces between words only: written as they are.
    if (plainLine(line)) {
        out.xml(line) << "</text:p>";
        return;
    }
    qsizetype i = 0;
    while (i < line.size()) {
        qsizetype end = i;
        if (line.at(i) == QLatin1Char(' ')) {
            while (end < line.size() && line.at(end) == QLatin1Char(' '))
                ++end;
            const qsizetype spaces = end - i;
            if (spaces == 1 && i > 0 && end < line.size())
                out << ' ';
            else
                out << "<text:s text:c=\"" << spaces << "\"/>";
        } else if (line.at(i) == QLatin1Char('\t')) {
            ++end;
            out << "<text:tab/>";
        } else {
            while (end < line.size() && line.at(end) != QLatin1Char(' ') && line.at(end) != QLatin1Char('\t'))
                ++end;
            out.xml(line.mid(i, end - i));
        }
        i = end;
    }
    out << "</text:p>";
}

// A date style's elements in the order the report printed them.
void dateParts(MarkupBuffer &out, const QList<DatePart> &parts)
{
    for (const DatePart &part : parts) {
        if (part.kind == DatePart::Kind::Text) {
            out << "<number:text>";
            out.xml(part.text) << "</number:text>";
            continue;
        }
        // By kind.
        static const char *const elements[] = {
            "", "day", "day-of-week", "month", "month number:textual=\"true\"", "year", "hours", "minutes", "seconds"};
        out << "<number:" << elements[int(part.kind)] << " number:style=\"" << (part.full ? "long" : "short") << "\"/>";
    }
}

void numberStyle(MarkupBuffer &out, int look, const CellNumber &number)
{
    if (number.kind == CellNumber::Kind::DateTime) {
        out << "<number:date-style style:name=\"N" << look << "\">";
        if (!number.dateParts.isEmpty()) {
            dateParts(out, number.dateParts);
        } else {
            out << "<number:year number:style=\"long\"/><number:text>-</number:text>"
                << "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>";
            if (number.withTime)
                out << "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
                       "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds number:style=\"long\"/>";
        }
        out << "</number:date-style>\n";
        return;
    }
    out << "<number:number-style style:name=\"N" << look << "\">";
    if (!number.prefix.isEmpty()) {
        out << "<number:text>";
        out.xml(number.prefix) << "</number:text>";
    }
    out << "<number:number number:decimal-places=\"" << number.decimals << "\" number:min-integer-digits=\"1\"";
    if (number.grouping)
        out << " number:grouping=\"true\"";
    out << "/>";
    if (!number.suffix.isEmpty()) {
        out << "<number:text>";
        out.xml(number.suffix) << "</number:text>";
    }
    out << "</number:number-style>\n";
}

void cellStyle(MarkupBuffer &out, int look, const CellStyle &style)
{
    static const char *const align[] = {"start", "center", "end"};
    if (style.number)
        numberStyle(out, look, *style.number);
    out << "<style:style style:name=\"ce" << look << "\" style:family=\"table-cell\"";
    if (style.number)
        out << " style:data-style-name=\"N" << look << '"';
    out << "><style:table-cell-properties style:vertical-align=\"top\"";
    if (style.wrap)
        out << " fo:wrap-option=\"wrap\"";
    out << "/><style:paragraph-properties fo:text-align=\"" << align[int(style.align)] << "\"/>";
    if (style.bold || style.italic) {
        out << "<style:text-properties";
        if (style.bold)
            out << " fo:font-weight=\"bold\"";
        if (style.italic)
            out << " fo:font-style=\"italic\"";
        out << "/>";
    }
    out << "</style:style>\n";
}

void rowStyle(MarkupBuffer &out, int number, double height, bool pageBreak)
{
    out << "<style:style style:name=\"ro" << number
        << "\" style:family=\"table-row\"><style:table-row-properties "
           "style:row-height=\"";
    mm(out, height);
    out << '"';
    if (pageBreak)
        out << " fo:break-before=\"page\"";
    out << "/></style:style>\n";
}

// A run of `count` cells of one kind, as one element.
void repeated(MarkupBuffer &out, const char *element, int count)
{
    if (count == 1)
        out << '<' << element << "/>";
    else if (count > 1)
        out << '<' << element << " table:number-columns-repeated=\"" << count << "\"/>";
}

} // namespace

OdfTables::OdfTables(const PreparedReport &report, const ReportGrid &grid, Document document)
    : m_grid(grid)
    , m_document(document)
{
    gatherStyles(report);
}

// A cell style per look, a row style per height (and page break), a column style per column, each
// named in the order first met.
void OdfTables::gatherStyles(const PreparedReport &report)
{
    for (int c = 0; c < m_grid.columnCount(); ++c) {
        m_styles << "<style:style style:name=\"co" << (c + 1)
                 << "\" style:family=\"table-column\"><style:table-column-properties "
                    "style:column-width=\"";
        mm(m_styles, m_grid.columnWidths().at(c));
        m_styles << "\"/></style:style>\n";
    }
    if (m_document == Document::Text) {
        double width = 0;
        for (double w : m_grid.columnWidths())
            width += w;
        // The first table starts the report's page style (a word processor otherwise lays the
        // document on its own default page); the others break to a new page of it.
        for (const char *name : {"Tab1", "Tab2"}) {
            m_styles << "<style:style style:name=\"" << name << "\" style:family=\"table\""
                     << (name[3] == '1' ? " style:master-page-name=\"Default\"" : "")
                     << "><style:table-properties style:width=\"";
            mm(m_styles, std::max(width, 1.0));
            m_styles << "\" table:align=\"left\"" << (name[3] == '2' ? " fo:break-before=\"page\"" : "")
                     << "/></style:style>\n";
        }
        // The document's closing paragraph, as low as a line can be (see writeTail).
        m_styles << "<style:style style:name=\"PEnd\" style:family=\"paragraph\"><style:paragraph-properties "
                    "fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\" fo:line-height=\"0.10mm\"/>"
                    "<style:text-properties fo:font-size=\"1pt\"/></style:style>\n";
    }
    // How many cells of each column have each look.
    std::vector<std::vector<int>> looksInColumn(size_t(m_grid.columnCount()));
    // Heights are written to the hundredth of a millimetre: rows as tall as that share a style.
    QHash<qint64, int> rows;
    const bool breaks = m_document == Document::Spreadsheet;
    // Room for every row and cell at once rather than growing there through copies.
    size_t cells = 0;
    for (const GridPage &page : m_grid.pages())
        cells += page.cells ? page.cells->size() : 0;
    m_cellLooks.reserve(cells);
    m_rowStyles.reserve(size_t(m_grid.rowCount()));
    for (int p = 0; p < m_grid.pages().size(); ++p) {
        const GridPage &page = m_grid.pages().at(p);
        for (int r = 0; r < page.rows.size(); ++r) {
            const GridRow &row = page.rows.at(r);
            const bool pageBreak = breaks && p > 0 && r == 0;
            const qint64 key = std::llround(row.height * 100) * 2 + int(pageBreak);
            auto it = rows.constFind(key);
            if (it == rows.cend()) {
                it = rows.insert(key, int(rows.size()) + 1);
                rowStyle(m_styles, *it, row.height, pageBreak);
            }
            m_rowStyles.push_back(*it);
            for (const GridCell &cell : row.cells) {
                const CellStyle style = CellStyle::of(report, cell);
                bool added = false;
                const int look = m_looks.find(style, &added);
                if (added)
                    cellStyle(m_styles, look + 1, style);
                m_cellLooks.push_back(look);
                std::vector<int> &counts = looksInColumn[size_t(cell.column)];
                if (counts.size() <= size_t(look))
                    counts.resize(size_t(look) + 1, 0);
                ++counts[size_t(look)];
            }
        }
    }
    writeColumns(looksInColumn);
}

// In the spreadsheet a column's most frequent look becomes its default cell style, which its
// cells of that look then leave unnamed. A word processor does not take a column's default for
// its cells, so the text document keeps a style on every cell.
void OdfTables::writeColumns(const std::vector<std::vector<int>> &looksInColumn)
{
    m_columnLooks.assign(looksInColumn.size(), -1);
    for (size_t c = 0; c < looksInColumn.size(); ++c) {
        m_columns << "<table:table-column table:style-name=\"co" << (c + 1) << '"';
        const std::vector<int> &counts = looksInColumn[c];
        if (m_document == Document::Spreadsheet && !counts.empty()) {
            m_columnLooks[c] = int(std::max_element(counts.cbegin(), counts.cend()) - counts.cbegin());
            m_columns << " table:default-cell-style-name=\"ce" << (m_columnLooks[c] + 1) << '"';
        }
        m_columns << "/>";
    }
    m_columns << '\n';
}

bool OdfTables::next(MarkupBuffer &out)
{
    switch (m_part) {
    case Part::Head:
        writeHead(out);
        m_part = Part::Pages;
        return true;
    case Part::Pages: {
        if (m_page >= m_grid.pages().size()) {
            m_part = Part::Tail;
            return true;
        }
        const GridPage &page = m_grid.pages().at(m_page);
        if (m_row < 0) {
            writeTableStart(out, m_page);
            m_covered.emplace(page, m_grid.columnCount());
            m_row = 0;
        } else if (m_row < page.rows.size()) {
            writeRow(out, page, m_row++);
        } else {
            writePageEnd(out, page);
            ++m_page;
            m_row = -1;
        }
        return true;
    }
    case Part::Tail:
        writeTail(out);
        m_part = Part::Done;
        return true;
    case Part::Done:
        break;
    }
    return false;
}

void OdfTables::writeHead(MarkupBuffer &out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content" << Namespaces
        << ">\n<office:automatic-styles>\n"
        << m_styles.bytes() << "</office:automatic-styles>\n<office:body>\n";
    if (m_document == Document::Spreadsheet)
        out << "<office:spreadsheet>\n<table:table table:name=\"Report\">\n" << m_columns.bytes();
    else
        out << "<office:text>\n";
}

void OdfTables::writeTableStart(MarkupBuffer &out, int page)
{
    if (m_document == Document::Text)
        out << "<table:table table:name=\"Page" << (page + 1) << "\" table:style-name=\""
            << (page == 0 ? "Tab1" : "Tab2") << "\">\n"
            << m_columns.bytes();
}

void OdfTables::writeRow(MarkupBuffer &out, const GridPage &page, int r)
{
    const GridRow &row = page.rows.at(r);
    const int columns = m_grid.columnCount();
    out << "<table:table-row table:style-name=\"ro" << m_rowStyles[m_nextRow++] << "\">";
    auto cell = row.cells.begin();
    int empty = 0;
    int under = 0; // covered by a span
    auto flush = [&] {
        repeated(out, "table:table-cell", empty);
        repeated(out, "table:covered-table-cell", under);
        empty = under = 0;
    };
    for (int c = 0; c < columns; ++c) {
        if (cell != row.cells.end() && cell->column == c) {
            flush();
            writeCell(out, *cell, m_cellLooks[m_nextCell++]);
            ++cell;
        } else if (m_covered->covered(r, c)) {
            if (empty)
                flush();
            ++under;
        } else {
            if (under)
                flush();
            ++empty;
        }
    }
    flush();
    out << "</table:table-row>\n";
}

void OdfTables::writeCell(MarkupBuffer &out, const GridCell &cell, int look)
{
    const CellStyle &style = m_looks.all()[size_t(look)];
    const std::optional<CellNumber> &number = style.number;
    out << "<table:table-cell";
    if (look != m_columnLooks[size_t(cell.column)])
        out << " table:style-name=\"ce" << (look + 1) << '"';
    // A typed look belongs to a cell whose value is a number or date-time (the look's own number
    // is another cell's). A text is typed as a string in the spreadsheet only (its readers take a
    // cell without a type as empty); a word processor takes a cell's paragraphs as they are.
    if (!number) {
        if (m_document == Document::Spreadsheet)
            out << " office:value-type=\"string\"";
    } else if (number->kind == CellNumber::Kind::Number) {
        out << " office:value-type=\"float\" office:value=\"";
        out.number(cell.value->toDouble()) << '"';
    } else {
        out << " office:value-type=\"date\" office:date-value=\"";
        // The look tells whether the time of day is shown; the value is the cell's own.
        const QDateTime dateTime = cell.value->toDateTime();
        if (number->withTime)
            out.isoDateTime(dateTime) << '"';
        else
            out.isoDate(dateTime.date()) << '"';
    }
    if (cell.columnSpan > 1)
        out << " table:number-columns-spanned=\"" << cell.columnSpan << '"';
    if (cell.rowSpan > 1)
        out << " table:number-rows-spanned=\"" << cell.rowSpan << '"';
    out << '>';
    // A paragraph per line; a look without wrapping has one line.
    const QStringView text(cell.text);
    qsizetype from = 0;
    if (style.wrap) {
        for (qsizetype end; (end = text.indexOf(QLatin1Char('\n'), from)) >= 0; from = end + 1)
            paragraph(out, text.sliced(from, end - from));
    }
    paragraph(out, text.sliced(from));
    out << "</table:table-cell>";
}

void OdfTables::writePageEnd(MarkupBuffer &out, const GridPage &page)
{
    if (m_document != Document::Text)
        return;
    if (page.rows.isEmpty())
        out << "<table:table-row><table:table-cell table:number-columns-spanned=\"" << std::max(1, m_grid.columnCount())
            << "\"/></table:table-row>\n";
    out << "</table:table>\n";
}

void OdfTables::writeTail(MarkupBuffer &out)
{
    if (m_document == Document::Spreadsheet) {
        if (m_grid.rowCount() == 0) // a table needs a row
            out << "<table:table-row><table:table-cell/></table:table-row>\n";
        out << "</table:table>\n</office:spreadsheet>\n";
    } else {
        // A word processor ends a text that ends with a table with an empty paragraph of the
        // default size; after a page filled to its foot that paragraph took a blank page of its own.
        out << "<text:p text:style-name=\"PEnd\"/>\n</office:text>\n";
    }
    out << "</office:body>\n</office:document-content>\n";
}

QByteArray OdfTables::styles(const PreparedReport &report, Document document)
{
    const QSizeF paper = report.pages.isEmpty() ? QSizeF(210, 297) : report.pages.first().size;
    const double margin = document == Document::Text ? 10 : 5;
    MarkupBuffer xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles" << Namespaces
        << ">\n<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
           "fo:font-family=\"Arial\" fo:font-size=\"10pt\"/></style:default-style></office:styles>\n"
           "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"";
    mm(xml, paper.width());
    xml << "\" fo:page-height=\"";
    mm(xml, paper.height());
    xml << "\" style:print-orientation=\"" << (paper.width() > paper.height() ? "landscape" : "portrait") << '"';
    // A page's columns on one sheet of paper across, as the workbook's fit to width: the sheet is
    // as wide as the report's page and its margins, which would otherwise push the last columns
    // onto pages of their own.
    if (document == Document::Spreadsheet)
        xml << " style:scale-to-X=\"1\"";
    for (const char *side : {"top", "bottom", "left", "right"}) {
        xml << " fo:margin-" << side << "=\"";
        mm(xml, margin);
        xml << '"';
    }
    xml << "/></style:page-layout></office:automatic-styles>\n<office:master-styles><style:master-page style:name=\"Default\" "
           "style:page-layout-name=\"pm1\"/></office:master-styles>\n</office:document-styles>\n";
    return xml.bytes().toByteArray();
}

} // namespace quelt::report
