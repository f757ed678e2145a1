#include "CsvExport.h"

#include "MarkupBuffer.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

namespace {

// A spreadsheet program takes a value starting with one of these as a formula (or, for a tab or
// carriage return, strips them and then may): the names in reports come from device e-mails and
// alias files, so "=HYPERLINK(...)" must arrive as text.
bool startsLikeAFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// A number as the report shows it ("-3.25", "-$1,234.50"): read by the spreadsheet as a number,
// and no formula.
bool isNumber(const GridCell &cell)
{
    const std::optional<CellNumber> number = cellNumber(cell);
    return number && number->kind == CellNumber::Kind::Number;
}

} // namespace

QString CsvExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportCsv);
}

void CsvExport::writeGrid(const PreparedReport &, const ReportGrid &grid, CheckedFile &file,
                          ExportProgress &progress) const
{
    const int columns = grid.columnCount();
    MarkupBuffer out(&file);
    // The byte-order mark tells spreadsheet programs the file is UTF-8 rather than the system's
    // legacy code page.
    out << "\xEF\xBB\xBF";
    int done = 0;
    for (const GridPage &page : grid.pages()) {
        progress.step(done++);
        for (const GridRow &row : page.rows) {
            auto cell = row.cells.begin();
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    out << ';';
                out << '"';
                if (cell != row.cells.end() && cell->column == column) {
                    if (startsLikeAFormula(cell->text) && !isNumber(*cell))
                        out << '\'';
                    out.csv((cell++)->text);
                }
                out << '"';
            }
            out << "\r\n";
        }
    }
    out.flush();
}

} // namespace quelt::report
