/*
 * Fits a figure's text on one line. It measures the advance in the given font, then shrinks the
 * point size by the ratio of room to width until the text fits or reaches the floor. Whatever
 * still overflows widens the rectangle away from the alignment edge.
 */
#include "FigureFit.h"

#include <QFontMetricsF>

namespace quelt::report {

namespace {

double advance(const QFont &font, const QString &text, QPaintDevice *device)
{
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

} // namespace

FigureFit::Result FigureFit::fit(const QFont &font, double fontScale, const QString &text, const QRectF &rect,
                                 Qt::Alignment alignment, QPaintDevice *device)
{
    Result result{font, rect, advance(font, text, device)};
    const double room = rect.width();
    if (result.width <= room)
        return result;
    // Widths follow the size closely but not exactly (hinting): shrink by the ratio, then measure
    // again, a few times at most.
    const double smallest = MinPointSize * fontScale;
    double size = font.pointSizeF();
    for (int step = 0; step < 4 && result.width > room && size > smallest; ++step) {
        // For example, with 100 px of room and a width of 125 px at 10 pt, the first step gives 8
        // pt. If hinting leaves that at 102 px, the next step gives 8 × 100 / 102 × 0.98 ≈ 7.69
        // pt. The 0.98 undershoots slightly, so later steps end sooner.
        size = qMax(smallest, size * room / result.width * (step == 0 ? 1.0 : 0.98));
        result.font.setPointSizeF(size);
        result.width = advance(result.font, text, device);
    }
    if (result.width <= room)
        return result;
    const double over = result.width - room;
    // Only the horizontal flags count. Without AlignRight or AlignHCenter, the text grows to the
    // right, as for left alignment.
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        result.rect.setLeft(rect.left() - over);
    else if (h & Qt::AlignHCenter)
        result.rect.adjust(-over / 2, 0, over / 2, 0);
    else
        result.rect.setRight(rect.right() + over);
    return result;
}

} // namespace quelt::report
