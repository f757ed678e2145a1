#include "XmlSpreadsheetExport.h"

#include "CellStyle.h"

#include "report/engine/ReportTexts.h"

#include <QHash>

namespace quelt::report {

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

QString points(double millimetres)
{
    return QString::number(millimetres * PointsPerMm, 'f', 2);
}

QString styleElement(const QString &id, const CellStyle &style)
{
    static const char *const horizontal[] = {"Left", "Center", "Right"};
    QString out = QStringLiteral("<Style ss:ID=\"%1\"><Alignment ss:Horizontal=\"%2\" ss:Vertical=\"Top\"%3/>")
                      .arg(id, QLatin1String(horizontal[int(style.align)]), style.wrap ? QStringLiteral(" ss:WrapText=\"1\"") : QString());
    if (style.bold || style.italic)
        out += QStringLiteral("<Font%1%2/>")
                   .arg(style.bold ? QStringLiteral(" ss:Bold=\"1\"") : QString(), style.italic ? QStringLiteral(" ss:Italic=\"1\"") : QString());
    if (style.number)
        out += QStringLiteral("<NumberFormat ss:Format=\"%1\"/>").arg(xmlText(style.number->spreadsheetFormat()));
    return out + QLatin1String("</Style>\n");
}

QString data(const GridCell &cell, const CellStyle &style)
{
    if (!style.number)
        return QStringLiteral("<Data ss:Type=\"String\">%1</Data>").arg(xmlText(cell.text));
    if (style.number->kind == CellNumber::Kind::Number)
        return QStringLiteral("<Data ss:Type=\"Number\">%1</Data>").arg(QString::number(style.number->number, 'g', 17));
    return QStringLiteral("<Data ss:Type=\"DateTime\">%1</Data>")
        .arg(style.number->dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

} // namespace

QString XmlSpreadsheetExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportXml);
}

void XmlSpreadsheetExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, ExportFile &file) const
{
    // The styles come before the sheet: one per distinct look.
    QHash<QString, QString> styleIds;
    QString styles;
    for (const GridPage &page : grid.pages()) {
        for (const GridRow &row : page.rows) {
            for (const GridCell &cell : row.cells) {
                const CellStyle style = CellStyle::of(report, cell);
                const QString key = style.key();
                if (styleIds.contains(key))
                    continue;
                const QString id = QStringLiteral("s%1").arg(styleIds.size() + 1);
                styleIds.insert(key, id);
                styles += styleElement(id, style);
            }
        }
    }
    file.append(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
                               " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
                               " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
                               " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                               "<Styles>\n<Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Vertical=\"Top\"/></Style>\n")
                + styles + QStringLiteral("</Styles>\n<Worksheet ss:Name=\"Report\">\n<Table ss:ExpandedColumnCount=\"%1\" ss:ExpandedRowCount=\"%2\">\n")
                               .arg(std::max(1, grid.columnCount()))
                               .arg(std::max(1, grid.rowCount())));
    for (double width : grid.columnWidths())
        file.append(QStringLiteral("<Column ss:Width=\"%1\"/>\n").arg(points(width)));

    QString breaks;
    int top = 0;
    QString out;
    for (const GridPage &page : grid.pages()) {
        if (top > 0)
            breaks += QStringLiteral("<RowBreak><Row>%1</Row></RowBreak>").arg(top);
        for (const GridRow &row : page.rows) {
            out = QStringLiteral("<Row ss:Height=\"%1\">").arg(points(row.height));
            for (const GridCell &cell : row.cells) {
                const CellStyle style = CellStyle::of(report, cell);
                out += QStringLiteral("<Cell ss:Index=\"%1\" ss:StyleID=\"%2\"").arg(cell.column + 1).arg(styleIds.value(style.key()));
                if (cell.columnSpan > 1)
                    out += QStringLiteral(" ss:MergeAcross=\"%1\"").arg(cell.columnSpan - 1);
                if (cell.rowSpan > 1)
                    out += QStringLiteral(" ss:MergeDown=\"%1\"").arg(cell.rowSpan - 1);
                out += QLatin1Char('>') + data(cell, style) + QLatin1String("</Cell>");
            }
            file.append(out + QLatin1String("</Row>\n"));
        }
        top += int(page.rows.size());
    }
    file.append(QStringLiteral("</Table>\n<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">"));
    if (!breaks.isEmpty())
        file.append(QStringLiteral("<PageBreaks><RowBreaks>") + breaks + QStringLiteral("</RowBreaks></PageBreaks>"));
    file.append(QStringLiteral("</WorksheetOptions>\n</Worksheet>\n</Workbook>\n"));
}

} // namespace quelt::report
