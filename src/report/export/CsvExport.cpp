#include "CsvExport.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

QString CsvExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportCsv);
}

QString CsvExport::quoted(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void CsvExport::writeGrid(const PreparedReport &, const ReportGrid &grid, ExportFile &file) const
{
    const int columns = grid.columnCount();
    QString line;
    for (const GridPage &page : grid.pages()) {
        for (const GridRow &row : page.rows) {
            line.clear();
            int column = 0;
            for (const GridCell &cell : row.cells) {
                for (; column < cell.column; ++column)
                    line += QLatin1String("\"\";");
                line += quoted(cell.text);
                line += QLatin1Char(';');
                ++column;
            }
            for (; column < columns; ++column)
                line += QLatin1String("\"\";");
            line.chop(1);
            line += QLatin1String("\r\n");
            file.append(line);
        }
    }
}

} // namespace quelt::report
