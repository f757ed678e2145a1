#include "OdfTables.h"

#include "CellStyle.h"
#include "TabularExport.h"

#include <QHash>

namespace quelt::report {

namespace {

const char *const Namespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " office:version=\"1.2\"";

QString mm(double value)
{
    return QString::number(value, 'f', 2) + QLatin1String("mm");
}

// One line of a text as a paragraph: runs of spaces and tabs kept as ODF spells them (one space
// between words stays a space; more, or at the start or end, become <text:s/>).
QString paragraph(const QString &line)
{
    QString out = QStringLiteral("<text:p>");
    qsizetype i = 0;
    while (i < line.size()) {
        qsizetype end = i;
        if (line.at(i) == QLatin1Char(' ')) {
            while (end < line.size() && line.at(end) == QLatin1Char(' '))
                ++end;
            const qsizetype spaces = end - i;
            if (spaces == 1 && i > 0 && end < line.size())
                out += QLatin1Char(' ');
            else
                out += QStringLiteral("<text:s text:c=\"%1\"/>").arg(spaces);
        } else if (line.at(i) == QLatin1Char('\t')) {
            ++end;
            out += QLatin1String("<text:tab/>");
        } else {
            while (end < line.size() && line.at(end) != QLatin1Char(' ') && line.at(end) != QLatin1Char('\t'))
                ++end;
            out += xmlText(line.mid(i, end - i));
        }
        i = end;
    }
    return out + QLatin1String("</text:p>");
}

QString numberStyle(const QString &name, const CellNumber &number)
{
    if (number.kind == CellNumber::Kind::DateTime) {
        QString out = QStringLiteral("<number:date-style style:name=\"%1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
                                     "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>")
                          .arg(name);
        if (number.withTime)
            out += QLatin1String("<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
                                 "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds number:style=\"long\"/>");
        return out + QLatin1String("</number:date-style>\n");
    }
    QString out = QStringLiteral("<number:number-style style:name=\"%1\">").arg(name);
    if (!number.prefix.isEmpty())
        out += QStringLiteral("<number:text>%1</number:text>").arg(xmlText(number.prefix));
    out += QStringLiteral("<number:number number:decimal-places=\"%1\" number:min-integer-digits=\"1\"%2/>")
               .arg(number.decimals)
               .arg(number.grouping ? QStringLiteral(" number:grouping=\"true\"") : QString());
    if (!number.suffix.isEmpty())
        out += QStringLiteral("<number:text>%1</number:text>").arg(xmlText(number.suffix));
    return out + QLatin1String("</number:number-style>\n");
}

QString cellStyle(const QString &name, const CellStyle &style, const QString &dataStyle)
{
    static const char *const align[] = {"start", "center", "end"};
    QString out = QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\"%2>"
                                 "<style:table-cell-properties style:vertical-align=\"top\"%3/>"
                                 "<style:paragraph-properties fo:text-align=\"%4\"/>")
                      .arg(name, dataStyle.isEmpty() ? QString() : QStringLiteral(" style:data-style-name=\"%1\"").arg(dataStyle),
                           style.wrap ? QStringLiteral(" fo:wrap-option=\"wrap\"") : QString(), QLatin1String(align[int(style.align)]));
    if (style.bold || style.italic)
        out += QStringLiteral("<style:text-properties%1%2/>")
                   .arg(style.bold ? QStringLiteral(" fo:font-weight=\"bold\"") : QString(),
                        style.italic ? QStringLiteral(" fo:font-style=\"italic\"") : QString());
    return out + QLatin1String("</style:style>\n");
}

// Styles named as they are first needed: a cell style per look, a row style per height (and page
// break), a column style per column.
class Styles
{
public:
    Styles(const PreparedReport &report)
        : m_report(report)
    {
    }

    QString cell(const GridCell &gridCell, CellStyle &style)
    {
        style = CellStyle::of(m_report, gridCell);
        const QString key = style.key();
        auto it = m_cells.constFind(key);
        if (it != m_cells.cend())
            return *it;
        QString dataStyle;
        if (style.number) {
            dataStyle = QStringLiteral("N%1").arg(m_cells.size() + 1);
            m_xml += numberStyle(dataStyle, *style.number);
        }
        const QString name = QStringLiteral("ce%1").arg(m_cells.size() + 1);
        m_xml += cellStyle(name, style, dataStyle);
        m_cells.insert(key, name);
        return name;
    }

    QString row(double height, bool pageBreak)
    {
        const QString key = mm(height) + (pageBreak ? QLatin1String("b") : QLatin1String(""));
        auto it = m_rows.constFind(key);
        if (it != m_rows.cend())
            return *it;
        const QString name = QStringLiteral("ro%1").arg(m_rows.size() + 1);
        m_xml += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-row\"><style:table-row-properties "
                                "style:row-height=\"%2\"%3/></style:style>\n")
                     .arg(name, mm(height), pageBreak ? QStringLiteral(" fo:break-before=\"page\"") : QString());
        m_rows.insert(key, name);
        return name;
    }

    void add(const QString &xml) { m_xml += xml; }
    const QString &xml() const { return m_xml; }

private:
    const PreparedReport &m_report;
    QHash<QString, QString> m_cells;
    QHash<QString, QString> m_rows;
    QString m_xml;
};

QString cellXml(const GridCell &cell, const QString &styleName, const CellStyle &style)
{
    QString out = QStringLiteral("<table:table-cell table:style-name=\"%1\"").arg(styleName);
    if (!style.number)
        out += QLatin1String(" office:value-type=\"string\"");
    else if (style.number->kind == CellNumber::Kind::Number)
        out += QStringLiteral(" office:value-type=\"float\" office:value=\"%1\"").arg(QString::number(style.number->number, 'g', 17));
    else
        out += QStringLiteral(" office:value-type=\"date\" office:date-value=\"%1\"")
                   .arg(style.number->dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    if (cell.columnSpan > 1)
        out += QStringLiteral(" table:number-columns-spanned=\"%1\"").arg(cell.columnSpan);
    if (cell.rowSpan > 1)
        out += QStringLiteral(" table:number-rows-spanned=\"%1\"").arg(cell.rowSpan);
    out += QLatin1Char('>');
    for (const QString &line : cell.text.split(QLatin1Char('\n')))
        out += paragraph(line);
    return out + QLatin1String("</table:table-cell>");
}

// The rows of a page; `breakFirst` puts a page break before its first row.
void writeRows(QString &body, Styles &styles, const GridPage &page, int columns, bool breakFirst)
{
    const CoveredCells covered(page, columns);
    CellStyle style;
    for (int r = 0; r < page.rows.size(); ++r) {
        const GridRow &row = page.rows.at(r);
        body += QStringLiteral("<table:table-row table:style-name=\"%1\">").arg(styles.row(row.height, breakFirst && r == 0));
        auto cell = row.cells.cbegin();
        int empty = 0;
        auto flushEmpty = [&] {
            if (empty == 1)
                body += QLatin1String("<table:table-cell/>");
            else if (empty > 1)
                body += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>").arg(empty);
            empty = 0;
        };
        for (int c = 0; c < columns; ++c) {
            if (cell != row.cells.cend() && cell->column == c) {
                flushEmpty();
                const QString name = styles.cell(*cell, style);
                body += cellXml(*cell, name, style);
                ++cell;
            } else if (covered.covered(r, c)) {
                flushEmpty();
                body += QLatin1String("<table:covered-table-cell/>");
            } else {
                ++empty;
            }
        }
        flushEmpty();
        body += QLatin1String("</table:table-row>\n");
    }
}

QString columnsXml(Styles &styles, const ReportGrid &grid)
{
    QString out;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString name = QStringLiteral("co%1").arg(c + 1);
        styles.add(QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-column\"><style:table-column-properties "
                                  "style:column-width=\"%2\"/></style:style>\n")
                       .arg(name, mm(grid.columnWidths().at(c))));
        out += QStringLiteral("<table:table-column table:style-name=\"%1\"/>").arg(name);
    }
    return out + QLatin1Char('\n');
}

} // namespace

QByteArray OdfTables::content(const PreparedReport &report, const ReportGrid &grid, Document document)
{
    Styles styles(report);
    const QString columns = columnsXml(styles, grid);
    QString body;
    // Roughly what a row of cells takes, so the text grows without being moved again and again.
    body.reserve(qsizetype(grid.rowCount()) * (64 + 48 * qsizetype(grid.columnCount())) + 4096);
    if (document == Document::Spreadsheet) {
        body = QStringLiteral("<office:spreadsheet>\n<table:table table:name=\"Report\">\n") + columns;
        for (int p = 0; p < grid.pages().size(); ++p)
            writeRows(body, styles, grid.pages().at(p), grid.columnCount(), p > 0);
        if (grid.rowCount() == 0) // a table needs a row
            body += QLatin1String("<table:table-row><table:table-cell/></table:table-row>\n");
        body += QLatin1String("</table:table>\n</office:spreadsheet>\n");
    } else {
        double width = 0;
        for (double w : grid.columnWidths())
            width += w;
        styles.add(QStringLiteral("<style:style style:name=\"Tab1\" style:family=\"table\"><style:table-properties style:width=\"%1\" "
                                  "table:align=\"left\"/></style:style>\n"
                                  "<style:style style:name=\"Tab2\" style:family=\"table\"><style:table-properties style:width=\"%1\" "
                                  "table:align=\"left\" fo:break-before=\"page\"/></style:style>\n")
                       .arg(mm(std::max(width, 1.0))));
        body = QStringLiteral("<office:text>\n");
        for (int p = 0; p < grid.pages().size(); ++p) {
            const GridPage &page = grid.pages().at(p);
            body += QStringLiteral("<table:table table:name=\"Page%1\" table:style-name=\"%2\">\n")
                        .arg(p + 1)
                        .arg(p == 0 ? QLatin1String("Tab1") : QLatin1String("Tab2"))
                + columns;
            writeRows(body, styles, page, grid.columnCount(), false);
            if (page.rows.isEmpty())
                body += QStringLiteral("<table:table-row><table:table-cell table:number-columns-spanned=\"%1\"/></table:table-row>\n")
                            .arg(std::max(1, grid.columnCount()));
            body += QLatin1String("</table:table>\n");
        }
        body += QLatin1String("</office:text>\n");
    }
    // The styles were named while the body was written, but come first.
    const QByteArray utf8Body = body.toUtf8();
    body.clear();
    QByteArray xml;
    xml.reserve(utf8Body.size() + styles.xml().size() + 1024);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
    xml += Namespaces;
    xml += ">\n<office:automatic-styles>\n";
    xml += styles.xml().toUtf8();
    xml += "</office:automatic-styles>\n<office:body>\n";
    xml += utf8Body;
    xml += "</office:body>\n</office:document-content>\n";
    return xml;
}

QByteArray OdfTables::styles(const PreparedReport &report, Document document)
{
    const QSizeF paper = report.pages.isEmpty() ? QSizeF(210, 297) : report.pages.first().size;
    const double margin = document == Document::Text ? 10 : 5;
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") + QLatin1String(Namespaces)
            + QStringLiteral(">\n<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
                             "fo:font-family=\"Arial\" fo:font-size=\"10pt\"/></style:default-style></office:styles>\n"
                             "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
                             "fo:page-width=\"%1\" fo:page-height=\"%2\" style:print-orientation=\"%3\" fo:margin-top=\"%4\" "
                             "fo:margin-bottom=\"%4\" fo:margin-left=\"%4\" fo:margin-right=\"%4\"/></style:page-layout>"
                             "</office:automatic-styles>\n<office:master-styles><style:master-page style:name=\"Default\" "
                             "style:page-layout-name=\"pm1\"/></office:master-styles>\n</office:document-styles>\n")
                  .arg(mm(paper.width()), mm(paper.height()),
                       paper.width() > paper.height() ? QStringLiteral("landscape") : QStringLiteral("portrait"), mm(margin)))
        .toUtf8();
}

} // namespace quelt::report
