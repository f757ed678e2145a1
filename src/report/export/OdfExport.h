#pragma once

#include "OdfTables.h"
#include "TabularExport.h"

namespace quelt::report {

// The grid as an OpenDocument package: a spreadsheet (one table holding the pages one below the
// other, a page break before each page's first row) or a text (a table per page, each after a page
// break). Spans merged, numbers and dates typed in their cells.
class OdfExport : public TabularExport
{
public:
    explicit OdfExport(OdfTables::Document document)
        : m_document(document)
    {
    }

    QString id() const override { return QLatin1String(isText() ? "odt" : "ods"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.") + id(); }
    QString suffix() const override { return id(); }

protected:
    void writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                   ExportProgress &progress) const override;

private:
    bool isText() const { return m_document == OdfTables::Document::Text; }

    OdfTables::Document m_document;
};

} // namespace quelt::report
