#pragma once

#include "TabularExport.h"

namespace quelt::report {

// The grid as an Office Open XML workbook (.xlsx): the package's few parts zipped by hand around
// the worksheet XlsxSheet writes. The older binary workbook format is not written.
class XlsxExport : public TabularExport
{
public:
    QString id() const override { return QStringLiteral("xlsx"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.xlsx"); }
    QString suffix() const override { return QStringLiteral("xlsx"); }

protected:
    void writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                   ExportProgress &progress) const override;
};

} // namespace quelt::report
