#pragma once

#include "TabularExport.h"

namespace quelt::report {

// The grid as text in UTF-8 with a byte-order mark: a line per row (lines end in CR LF), a value per
// column separated by ";", every value in double quotes with its quotes doubled. A text that a
// spreadsheet would take for a formula (it starts with = + - @, a tab or a carriage return) starts
// with an apostrophe; numbers stay as shown. Pages follow each other without a gap.
class CsvExport : public TabularExport
{
public:
    QString id() const override { return QStringLiteral("csv"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.csv"); }
    QString suffix() const override { return QStringLiteral("csv"); }

protected:
    void writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                   ExportProgress &progress) const override;
};

} // namespace quelt::report
