/*
 * Writes a report as its grid. Progress begins with the page count before the grid is built, the
 * format's writeGrid then fills the checked file, and the file is committed only once writeGrid
 * returns.
 */
#include "TabularExport.h"

namespace quelt::report {

void TabularExport::writeFile(const PreparedReport &report, const QString &path, ExportProgress &progress) const
{
    CheckedFile file(path);
    progress.begin(int(report.pages.size()));
    const ReportGrid grid = ReportGrid::build(report);
    progress.step(0); // a cancel while the grid was built
    writeGrid(report, grid, file, progress);
    file.commit();
}

const ReportFont &cellFont(const PreparedReport &report, const GridCell &cell)
{
    static const ReportFont plain;
    return cell.font < report.fonts.size() ? report.fonts.at(cell.font) : plain;
}

} // namespace quelt::report
