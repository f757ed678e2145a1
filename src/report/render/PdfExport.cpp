#include "PdfExport.h"

#include "PageRenderer.h"

#include "report/engine/ReportTexts.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace quelt::report {

namespace {

QPageLayout layoutOf(const PreparedPage &page)
{
    // The page size is given as printed; QPageLayout wants the portrait form and the orientation.
    const QSizeF portrait(qMin(page.size.width(), page.size.height()), qMax(page.size.width(), page.size.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), page.orientation, QMarginsF(0, 0, 0, 0));
}

} // namespace

QString PdfExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportPdf);
}

void PdfExport::write(const PreparedReport &report, const QString &path) const
{
    {
        // QPdfWriter reports no failure to create its file: find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw ExportError(QStringLiteral("cannot write %1: %2").arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    writer.setResolution(Resolution);
    writer.setCreator(QStringLiteral("Quelt"));
    if (!m_title.isEmpty())
        writer.setTitle(m_title);
    if (!report.pages.isEmpty())
        writer.setPageLayout(layoutOf(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ExportError(QStringLiteral("cannot write %1").arg(path));
    const PageRenderer renderer(report);
    const double scale = Resolution / 25.4;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutOf(report.pages.at(i)));
            writer.newPage();
        }
        renderer.paint(painter, i, scale);
    }
    if (!painter.end())
        throw ExportError(QStringLiteral("cannot write %1").arg(path));
}

} // namespace quelt::report
