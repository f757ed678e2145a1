#pragma once

#include "TabularExport.h"

namespace quelt::report {

// The grid as an RTF document written by hand: a table per page on paper of the report's size,
// spans as wider or vertically merged cells, a page break between pages.
class RtfExport : public TabularExport
{
public:
    QString id() const override { return QStringLiteral("rtf"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.rtf"); }
    QString suffix() const override { return QStringLiteral("rtf"); }

protected:
    void writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                   ExportProgress &progress) const override;
};

} // namespace quelt::report
