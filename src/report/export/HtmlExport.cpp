#include "HtmlExport.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

namespace {

QString millimetres(double value)
{
    return QString::number(value, 'f', 1) + QLatin1String("mm");
}

QString cellStyle(const PreparedReport &report, const GridCell &cell)
{
    QString style;
    const Qt::Alignment alignment = Qt::Alignment(cell.alignment);
    if (alignment & Qt::AlignRight)
        style += QLatin1String("text-align:right;");
    else if (alignment & Qt::AlignHCenter)
        style += QLatin1String("text-align:center;");
    const ReportFont &font = cellFont(report, cell);
    if (font.bold)
        style += QLatin1String("font-weight:bold;");
    if (font.italic)
        style += QLatin1String("font-style:italic;");
    return style;
}

} // namespace

QString HtmlExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportHtml);
}

void HtmlExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, ExportFile &file) const
{
    const QString title = m_title.isEmpty() ? QStringLiteral("Report") : m_title;
    file.append(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                               "<style>\n"
                               "body { font-family: Arial, \"Liberation Sans\", sans-serif; font-size: 10pt; }\n"
                               "table.page { border-collapse: collapse; table-layout: fixed; margin-bottom: 2em; "
                               "page-break-after: always; }\n"
                               "td { vertical-align: top; padding: 0 1px; white-space: pre-wrap; overflow: hidden; }\n"
                               "</style>\n</head>\n<body>\n")
                    .arg(xmlText(title)));
    QString colgroup = QStringLiteral("<colgroup>");
    for (double width : grid.columnWidths())
        colgroup += QStringLiteral("<col style=\"width:%1\"/>").arg(millimetres(width));
    colgroup += QLatin1String("</colgroup>\n");

    QString out;
    for (int p = 0; p < grid.pages().size(); ++p) {
        const GridPage &page = grid.pages().at(p);
        const CoveredCells covered(page, grid.columnCount());
        file.append(QStringLiteral("<table class=\"page\" id=\"page%1\">\n").arg(p + 1) + colgroup);
        for (int r = 0; r < page.rows.size(); ++r) {
            const GridRow &row = page.rows.at(r);
            out = QStringLiteral("<tr style=\"height:%1\">").arg(millimetres(row.height));
            auto cell = row.cells.cbegin();
            for (int c = 0; c < grid.columnCount();) {
                if (cell != row.cells.cend() && cell->column == c) {
                    out += QLatin1String("<td");
                    if (cell->columnSpan > 1)
                        out += QStringLiteral(" colspan=\"%1\"").arg(cell->columnSpan);
                    if (cell->rowSpan > 1)
                        out += QStringLiteral(" rowspan=\"%1\"").arg(cell->rowSpan);
                    const QString style = cellStyle(report, *cell);
                    if (!style.isEmpty())
                        out += QStringLiteral(" style=\"%1\"").arg(style);
                    out += QLatin1Char('>') + xmlText(cell->text) + QLatin1String("</td>");
                    c += cell->columnSpan;
                    ++cell;
                    continue;
                }
                if (!covered.covered(r, c))
                    out += QLatin1String("<td></td>");
                ++c;
            }
            out += QLatin1String("</tr>\n");
            file.append(out);
        }
        file.append(QStringLiteral("</table>\n"));
    }
    file.append(QStringLiteral("</body>\n</html>\n"));
}

} // namespace quelt::report
