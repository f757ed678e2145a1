/*
 * Writes each prepared page to a PDF through the same PageRenderer as the screen, at the fixed
 * Resolution. Output goes into the export file's temporary path. Failing to begin or end the
 * painter is reported through file.fail. The file is committed only once the painter has ended.
 */
#include "PdfExport.h"

#include "PageRenderer.h"

#include "report/engine/ReportTexts.h"
#include "report/export/ExportFile.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace quelt::report {

QString PdfExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportPdf);
}

void PdfExport::write(const PreparedReport &report, const QString &path) const
{
    // QPdfWriter reports no failure to create its file: the export file finds out first.
    ExportFile file(path);
    QPdfWriter writer(file.temporaryPath());
    writer.setResolution(Resolution);
    writer.setCreator(QStringLiteral("Quelt"));
    if (!m_title.isEmpty())
        writer.setTitle(m_title);
    if (!report.pages.isEmpty())
        writer.setPageLayout(report.pages.first().pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        file.fail(QStringLiteral("the PDF cannot be started"));
    const PageRenderer renderer(report);
    // Pixels per millimetre at the writer's resolution, so millimetres print at their true size.
    const double scale = Resolution / 25.4;
    for (int i = 0; i < report.pages.size(); ++i) {
        // The first page's layout is set before the painter begins. Each later page sets its own
        // layout before newPage, so the new page takes it.
        if (i > 0) {
            writer.setPageLayout(report.pages.at(i).pageLayout());
            writer.newPage();
        }
        renderer.paint(painter, i, scale);
    }
    if (!painter.end())
        file.fail(QStringLiteral("the PDF cannot be completed"));
    file.commit();
}

} // namespace quelt::report
