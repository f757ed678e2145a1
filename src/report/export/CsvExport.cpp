#include "CsvExport.h"

#include "MarkupBuffer.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

QString CsvExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportCsv);
}

void CsvExport::writeGrid(const PreparedReport &, const ReportGrid &grid, ExportFile &file) const
{
    const int columns = grid.columnCount();
    MarkupBuffer out(&file);
    for (const GridPage &page : grid.pages()) {
        for (const GridRow &row : page.rows) {
            auto cell = row.cells.begin();
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    out << ';';
                out << '"';
                if (cell != row.cells.end() && cell->column == column)
                    out.csv((cell++)->text);
                out << '"';
            }
            out << "\r\n";
        }
    }
    out.flush();
}

} // namespace quelt::report
