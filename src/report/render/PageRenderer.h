#pragma once

#include "report/engine/PreparedReport.h"

#include <QPointF>

class QPainter;
class QPaintDevice;

namespace quelt::report {

// Paints prepared pages with QPainter onto any device: the preview, a printer, a PDF, an image.
// Millimetres become device pixels at `pixelsPerMm`, offset by `origin` (device pixels); font
// sizes follow the same scale. Texts are clipped to their own rectangles.
class PageRenderer
{
public:
    explicit PageRenderer(const PreparedReport &report);

    void paint(QPainter &painter, int pageIndex, double pixelsPerMm, QPointF origin = {}) const;
    // The scale at which a device prints millimetres at their true size.
    static double truePixelsPerMm(const QPaintDevice &device);

private:
    const PreparedReport &m_report;
};

} // namespace quelt::report
