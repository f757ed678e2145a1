#pragma once

#include "ExportFile.h"
#include "ReportGrid.h"

#include "report/render/ExportFilter.h"

namespace quelt::report {

// A format that writes the report's grid (ReportGrid) into a file written beside the chosen name.
class TabularExport : public ExportFilter
{
public:
    void write(const PreparedReport &report, const QString &path) const final;

protected:
    virtual void writeGrid(const PreparedReport &report, const ReportGrid &grid, ExportFile &file) const = 0;
};

// The report's font of a cell (a default one when the index is out of range).
const ReportFont &cellFont(const PreparedReport &report, const GridCell &cell);

} // namespace quelt::report
