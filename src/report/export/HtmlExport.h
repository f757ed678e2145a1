#pragma once

#include "TabularExport.h"

namespace quelt::report {

// One self-contained HTML file (UTF-8, styles inline, no images) titled as the report: a table per
// page whose columns and rows keep the report's sizes in millimetres, texts in their alignment,
// weight and style.
class HtmlExport : public TabularExport
{
public:
    QString id() const override { return QStringLiteral("html"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.html *.htm"); }
    QString suffix() const override { return QStringLiteral("html"); }

protected:
    void writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                   ExportProgress &progress) const override;
};

} // namespace quelt::report
