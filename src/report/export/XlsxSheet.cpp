#include "XlsxSheet.h"

#include "core/common/CheckedFile.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace quelt::report {

namespace {

const char *const MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A column's width in the spreadsheet's units (characters of its default font, about 1.85 mm).
constexpr double MmPerCharacter = 1.852;
constexpr double PointsPerMm = 72.0 / 25.4;
constexpr double MmPerInch = 25.4;
// The spreadsheet's numbers for paper sizes.
constexpr int PaperLetter = 1;
constexpr int PaperA4 = 9;
// Custom number formats are numbered from here on.
constexpr int FirstNumberFormat = 164;

// Sizes to a hundredth of a point or character, as the file holds them.
double rounded(double value)
{
    return std::round(value * 100) / 100;
}

QByteArray columnName(int column)
{
    QByteArray name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(char('A' + (n - 1) % 26));
    return name;
}

// Days since the spreadsheet's day zero (the last day of 1899), the time of day as a fraction.
double serialDate(const QDateTime &dateTime)
{
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    return double(dateTime.date().toJulianDay() - dayZero) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

// The workbook format writes a character XML cannot hold as "_xHHHH_", so a reader turns every
// such pattern in a text back into a character: a text that holds one itself ("_x0041_ code")
// has its underscore escaped as "_x005F_" to arrive as it was.
QString escapedPatterns(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString escaped = text;
    return escaped.replace(pattern, QStringLiteral("_x005F_"));
}

// The font of a look: regular, bold, italic, bold italic.
int fontOf(const CellStyle &style)
{
    return int(style.bold) | int(style.italic) << 1;
}

} // namespace

XlsxSheet::XlsxSheet(const PreparedReport &report, const ReportGrid &grid, const CheckedFile &file)
    : m_report(report)
    , m_grid(grid)
    , m_file(file)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        m_columnNames.append(columnName(c));
}

bool XlsxSheet::next(MarkupBuffer &out)
{
    const QList<GridPage> &pages = m_grid.pages();
    if (m_page < 0) {
        writeHead(out);
        m_page = 0;
        return true;
    }
    if (m_page == pages.size())
        return writeTail(out);
    const GridPage &page = pages.at(m_page);
    if (m_row < page.rows.size()) {
        writeRow(out, page.rows.at(m_row++));
        return true;
    }
    // The next page starts on a new sheet of paper.
    m_top += int(page.rows.size());
    m_row = 0;
    if (++m_page < pages.size() && m_top > 0 && int(m_breaks.size()) < MaxBreaks)
        m_breaks.push_back(m_top);
    return true;
}

void XlsxSheet::writeHead(MarkupBuffer &out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" << MainNamespace
        << "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n";
    if (!m_report.pages.isEmpty())
        out << "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>\n";
    if (m_grid.columnCount() > 0) {
        out << "<cols>";
        for (int c = 0; c < m_grid.columnCount(); ++c) {
            out << "<col min=\"" << (c + 1) << "\" max=\"" << (c + 1) << "\" width=\"";
            out.number(rounded(m_grid.columnWidths().at(c) / MmPerCharacter)) << "\" customWidth=\"1\"/>";
        }
        out << "</cols>\n";
    }
    out << "<sheetData>\n";
}

void XlsxSheet::writeRow(MarkupBuffer &out, const GridRow &row)
{
    const int number = m_top + m_row; // counted from 1: m_row was moved on
    out << "<row r=\"" << number << "\" ht=\"";
    out.number(rounded(row.height * PointsPerMm)) << "\" customHeight=\"1\">";
    for (const GridCell &cell : row.cells)
        writeCell(out, cell);
    out << "</row>\n";
}

void XlsxSheet::reference(MarkupBuffer &out, int column, int row) const
{
    out << m_columnNames.at(column) << row;
}

void XlsxSheet::writeCell(MarkupBuffer &out, const GridCell &cell)
{
    const int row = m_top + m_row;
    const CellStyle style = CellStyle::of(m_report, cell);
    const int look = m_looks.find(style);
    if (cell.columnSpan > 1 || cell.rowSpan > 1) {
        m_merges.push_back({row, cell.column, row + cell.rowSpan - 1, cell.column + cell.columnSpan - 1});
    }
    out << "<c r=\"";
    reference(out, cell.column, row);
    out << "\" s=\"" << (look + 1) << '"';
    if (!style.number) {
        if (cell.text.size() > MaxText)
            m_file.fail(QStringLiteral("a text of %1 characters is longer than a spreadsheet cell holds (%2)")
                            .arg(cell.text.size())
                            .arg(MaxText));
        out << " t=\"inlineStr\"><is><t";
        if (!cell.text.isEmpty() && (cell.text.front().isSpace() || cell.text.back().isSpace()))
            out << " xml:space=\"preserve\"";
        out << '>';
        out.xml(escapedPatterns(cell.text)) << "</t></is></c>";
        return;
    }
    out << "><v>";
    if (style.number->kind == CellNumber::Kind::Number)
        out.number(style.number->number);
    else
        out.number(serialDate(style.number->dateTime));
    out << "</v></c>";
}

// What follows the cells: the merged spans a slice at a time (false once all was written), then
// the page setup and the page breaks.
bool XlsxSheet::writeTail(MarkupBuffer &out)
{
    constexpr size_t MergesPerSlice = 2048;
    if (m_mergesWritten == 0) {
        out << "</sheetData>\n";
        if (!m_merges.empty())
            out << "<mergeCells count=\"" << m_merges.size() << "\">";
    }
    if (m_mergesWritten < m_merges.size()) {
        const size_t end = std::min(m_merges.size(), m_mergesWritten + MergesPerSlice);
        for (; m_mergesWritten < end; ++m_mergesWritten) {
            const Merge &merge = m_merges[m_mergesWritten];
            out << "<mergeCell ref=\"";
            reference(out, merge.column, merge.row);
            out << ':';
            reference(out, merge.lastColumn, merge.lastRow);
            out << "\"/>";
        }
        if (m_mergesWritten < m_merges.size())
            return true;
        out << "</mergeCells>\n";
    }
    writePageSetup(out);
    if (!m_breaks.empty()) {
        out << "<rowBreaks count=\"" << m_breaks.size() << "\" manualBreakCount=\"" << m_breaks.size() << "\">";
        for (int row : m_breaks)
            out << "<brk id=\"" << row << "\" max=\"16383\" man=\"1\"/>";
        out << "</rowBreaks>\n";
    }
    out << "</worksheet>\n";
    return false;
}

// The report's paper, orientation and margins, so a printed sheet breaks where the report's pages
// do. Column widths count characters of the viewer's default font: scaled to the paper's width, a
// page's columns print on one sheet whatever that font is.
void XlsxSheet::writePageSetup(MarkupBuffer &out)
{
    if (m_report.pages.isEmpty()) {
        out << "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>\n";
        return;
    }
    out << "<pageMargins";
    for (const char *side : {"left", "right", "top", "bottom"}) {
        out << ' ' << side << "=\"";
        out.number(5 / MmPerInch) << '"';
    }
    out << " header=\"0.3\" footer=\"0.3\"/>\n";
    const QSizeF paper = m_report.pages.first().size;
    const QSizeF portrait(std::min(paper.width(), paper.height()), std::max(paper.width(), paper.height()));
    auto near = [&](double width, double height) {
        return std::abs(portrait.width() - width) < 1 && std::abs(portrait.height() - height) < 1;
    };
    out << "<pageSetup";
    if (near(210, 297))
        out << " paperSize=\"" << PaperA4 << '"';
    else if (near(215.9, 279.4))
        out << " paperSize=\"" << PaperLetter << '"';
    out << " fitToWidth=\"1\" fitToHeight=\"0\" orientation=\""
        << (paper.width() > paper.height() ? "landscape" : "portrait") << "\"/>\n";
}

QByteArray XlsxSheet::styles() const
{
    static const char *const horizontal[] = {"left", "center", "right"};
    MarkupBuffer xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"" << MainNamespace
        << "\">\n";
    // A number format per look that shows a number or date.
    MarkupBuffer formats;
    QHash<QString, int> numbered;
    std::vector<int> formatOf;
    for (const CellStyle &style : m_looks.all()) {
        if (!style.number) {
            formatOf.push_back(0); // General
            continue;
        }
        const QString code = style.number->spreadsheetFormat();
        auto it = numbered.constFind(code);
        if (it == numbered.cend()) {
            it = numbered.insert(code, FirstNumberFormat + int(numbered.size()));
            formats << "<numFmt numFmtId=\"" << *it << "\" formatCode=\"";
            formats.xml(code) << "\"/>";
        }
        formatOf.push_back(*it);
    }
    if (!numbered.isEmpty())
        xml << "<numFmts count=\"" << numbered.size() << "\">" << formats.bytes() << "</numFmts>\n";
    // Arial 10 throughout: regular, bold, italic, bold italic.
    xml << "<fonts count=\"4\">";
    for (const char *look : {"", "<b/>", "<i/>", "<b/><i/>"})
        xml << "<font>" << look << "<sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font>";
    xml << "</fonts>\n<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"gray125\"/></fill></fills>\n<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
           "</border></borders>\n<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>\n"
        << "<cellXfs count=\"" << (m_looks.all().size() + 1)
        << "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (size_t look = 0; look < m_looks.all().size(); ++look) {
        const CellStyle &style = m_looks.all()[look];
        xml << "<xf numFmtId=\"" << formatOf[look] << "\" fontId=\"" << fontOf(style)
            << "\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyAlignment=\"1\">"
               "<alignment horizontal=\""
            << horizontal[int(style.align)] << "\" vertical=\"top\"" << (style.wrap ? " wrapText=\"1\"" : "")
            << "/></xf>";
    }
    xml << "</cellXfs>\n<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>\n"
           "</styleSheet>\n";
    return xml.bytes().toByteArray();
}

} // namespace quelt::report
