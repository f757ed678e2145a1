#pragma once

#include "core/common/CheckedFile.h"
#include "ReportGrid.h"

#include "ExportFilter.h"

namespace quelt::report {

// A format that writes the report's grid (ReportGrid) into a file written beside the chosen name.
class TabularExport : public ExportFilter
{
protected:
    void writeFile(const PreparedReport &report, const QString &path, ExportProgress &progress) const final;
    // Steps the progress a page at a time (progress.begin() was called with the page count).
    virtual void writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                           ExportProgress &progress) const = 0;
};

// The report's font of a cell (a default one when the index is out of range).
const ReportFont &cellFont(const PreparedReport &report, const GridCell &cell);

} // namespace quelt::report
