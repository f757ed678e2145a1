#pragma once

#include "TabularExport.h"

namespace quelt::report {

// The grid as an XML spreadsheet of the 2003 format, written by hand: one worksheet, the pages one
// below the other with row breaks between them, spans merged, numbers and dates typed.
class XmlSpreadsheetExport : public TabularExport
{
public:
    QString id() const override { return QStringLiteral("xml"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.xml"); }
    QString suffix() const override { return QStringLiteral("xml"); }

protected:
    void writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                   ExportProgress &progress) const override;
};

} // namespace quelt::report
