/*
 * Paints one prepared page's items in their stored order, so later items lie over earlier ones.
 * Each rectangle and point is mapped from millimetres to device pixels by pixelsPerMm, then offset
 * by origin. Fonts are built once per call from the report's font table, at a scale relative to
 * the device's true size. Figures go through FigureFit and may run over their rectangles; free
 * text is clipped to its own. The painter's state is saved before painting and restored after it.
 */
#include "PageRenderer.h"

#include "FigureFit.h"
#include "ReportFonts.h"

#include <QPaintDevice>
#include <QPainter>

namespace quelt::report {

PageRenderer::PageRenderer(const PreparedReport &report)
    : m_report(report)
{
    // Faces are registered before any font is made; install does nothing after its first call.
    ReportFonts::install();
}

double PageRenderer::truePixelsPerMm(const QPaintDevice &device)
{
    return device.logicalDpiY() / 25.4;
}

void PageRenderer::paint(QPainter &painter, int pageIndex, double pixelsPerMm, QPointF origin) const
{
    // A page index out of range paints nothing.
    if (pageIndex < 0 || pageIndex >= m_report.pages.size())
        return;
    const PreparedPage &page = m_report.pages.at(pageIndex);
    // This is the ratio of the requested scale to the device's true one. For example, 7.56 px/mm
    // on a 96 dpi device (3.78 true) gives 2, so a 10 pt template font is built at 20 pt.
    const double fontScale = pixelsPerMm / truePixelsPerMm(*painter.device());
    auto map = [&](QPointF p) { return QPointF(origin.x() + p.x() * pixelsPerMm, origin.y() + p.y() * pixelsPerMm); };
    auto mapRect = [&](const QRectF &r) { return QRectF(map(r.topLeft()), map(r.bottomRight())); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QList<QFont> fonts;
    fonts.reserve(m_report.fonts.size());
    for (const ReportFont &font : m_report.fonts)
        fonts.append(ReportFonts::font(font, fontScale));
    for (const PreparedItem &item : page.items) {
        const QColor colour = QColor::fromRgba(item.color);
        switch (item.kind) {
        case PreparedItem::Kind::Fill:
            painter.fillRect(mapRect(item.rect), colour);
            break;
        case PreparedItem::Kind::Line:
            // Pen widths are in millimetres as well, and never below zero. FlatCap keeps a line
            // from reaching past its two end points.
            painter.setPen(QPen(colour, qMax(0.0, double(item.penWidth) * pixelsPerMm), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(map(item.rect.topLeft()), map(item.rect.bottomRight()));
            break;
        case PreparedItem::Kind::Frame:
            painter.setPen(QPen(colour, qMax(0.0, double(item.penWidth) * pixelsPerMm)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(mapRect(item.rect));
            break;
        case PreparedItem::Kind::Text: {
            const QRectF rect = mapRect(item.rect);
            painter.setPen(colour);
            if (item.figure) {
                // fonts.value gives a default QFont when item.font lies outside the report's font
                // table.
                const FigureFit::Result fit = FigureFit::fit(fonts.value(item.font), fontScale, item.text, rect,
                                                             Qt::Alignment(item.alignment), painter.device());
                painter.setFont(fit.font);
                painter.drawText(fit.rect, item.alignment | Qt::TextSingleLine | Qt::TextDontClip, item.text);
                break;
            }
            painter.setFont(fonts.value(item.font));
            int flags = item.alignment;
            if (item.wordWrap)
                flags |= Qt::TextWordWrap;
            // Free text: without Qt::TextDontClip, drawText clips what does not fit to its rectangle.
            painter.drawText(rect, flags, item.text);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace quelt::report
