#pragma once

#include "TabularExport.h"

namespace quelt::report {

// The grid as text in UTF-8: a line per row (lines end in CR LF), a value per column separated by
// ";", every value in double quotes with its quotes doubled. Pages follow each other without a gap.
class CsvExport : public TabularExport
{
public:
    QString id() const override { return QStringLiteral("csv"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.csv"); }
    QString suffix() const override { return QStringLiteral("csv"); }

protected:
    void writeGrid(const PreparedReport &report, const ReportGrid &grid, ExportFile &file) const override;
};

} // namespace quelt::report
