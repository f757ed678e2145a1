#include "TabularExport.h"

namespace quelt::report {

void TabularExport::write(const PreparedReport &report, const QString &path) const
{
    ExportFile file(path);
    writeGrid(report, ReportGrid::build(report), file);
    file.commit();
}

const ReportFont &cellFont(const PreparedReport &report, const GridCell &cell)
{
    static const ReportFont plain;
    return cell.font < report.fonts.size() ? report.fonts.at(cell.font) : plain;
}

} // namespace quelt::report
