/*
 * Writes the grid as an ODS or ODT package. OdfTables writes content.xml a piece per call of the
 * package's producer, and each call first reports the pages done; styles.xml is built whole
 * beforehand.
 */
#include "OdfExport.h"

#include "MarkupBuffer.h"
#include "OdfPackage.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

QString OdfExport::name() const
{
    return ReportTexts::text(isText() ? ReportTexts::ExportOdt : ReportTexts::ExportOds);
}

void OdfExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                          ExportProgress &progress) const
{
    OdfPackage package;
    package.mimeType = isText() ? QStringLiteral("application/vnd.oasis.opendocument.text")
                                : QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");
    OdfTables tables(report, grid, m_document);
    package.content = [&tables, &progress](MarkupBuffer &out) {
        progress.step(tables.pagesDone());
        return tables.next(out);
    };
    package.styles = OdfTables::styles(report, m_document);
    package.write(file);
}

} // namespace quelt::report
