#include "PdfExport.h"

#include "report/render/PageRenderer.h"

#include "report/engine/ReportTexts.h"
#include "core/common/CheckedFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace quelt::report {

QString PdfExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportPdf);
}

void PdfExport::writeFile(const PreparedReport &report, const QString &path, ExportProgress &progress) const
{
    // QPdfWriter reports no failure of its writes and QPainter::end() returns true regardless: the
    // checked file keeps the first failure, and commit() reports it before anything is replaced.
    CheckedFile file(path);
    QPdfWriter writer(file.device());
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
    progress.begin(int(report.pages.size()));
    const double scale = Resolution / 25.4;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(report.pages.at(i).pageLayout());
            writer.newPage();
        }
        renderer.paint(painter, i, scale);
        file.check(); // a full disk stops the export at the page it filled
        progress.step(i + 1);
    }
    if (!painter.end())
        file.fail(QStringLiteral("the PDF cannot be completed"));
    file.commit();
}

} // namespace quelt::report
