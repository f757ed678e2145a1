/*
 * Paints the program's pictures at run time with QPainter; nothing is loaded from files. Each
 * function makes a new pixmap, paints into it and returns it. All three share the three colours
 * and drawBars, so the logo, the About picture and the icon carry the same three-bar mark. The
 * logo and icon start transparent; the About picture is covered wholly by its gradient, so it is
 * never filled first.
 */
#include "QueltPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quelt {

namespace {

const QColor Ink(24, 62, 120);
const QColor Accent(60, 140, 200);
const QColor Warm(232, 150, 60);

void drawBars(QPainter &p, const QRectF &area)
{
    // Three bars of rising height: the page counts the program adds up.
    const qreal w = area.width() / 4.0;
    // Bar i starts at left + i·1.5w, and w is a quarter of the width, so the third bar ends
    // exactly at the right edge. Example: an area 40 wide gives w = 10 and bars at 0, 15 and 30,
    // the last ending at 40.
    const qreal heights[] = {0.45, 0.7, 1.0};
    const QColor colours[] = {Accent, Ink, Warm};
    for (int i = 0; i < 3; ++i) {
        const qreal h = area.height() * heights[i];
        p.fillRect(QRectF(area.left() + i * (w + w / 2.0), area.bottom() - h, w, h), colours[i]);
    }
}

} // namespace

QPixmap QueltPictures::logo(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    // The bars take a block 0.9h wide at the left, starting 12% down, and the text starts at 1.1h.
    // At the default height of 30, the bars run from x 2 to 29 and the word from x 33.
    drawBars(p, QRectF(2, h * 0.12, h * 0.9, h * 0.76));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(h * 0.62));
    p.setFont(font);
    p.setPen(Ink);
    const QRectF textArea(h * 1.1, 0, size.width() - h * 1.1, h);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quelt"));

    QFont small(font);
    small.setBold(false);
    // The tagline is 30% of the height, but never below 8 pixels, so it stays readable in a short
    // logo.
    small.setPixelSize(qMax(8, int(h * 0.3)));
    p.setFont(small);
    p.setPen(Accent);
    // The tagline starts after the bold word and a space, measured in the bold font, and sits 12%
    // of the height above the bottom.
    const int wordWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("Quelt "));
    p.drawText(textArea.adjusted(wordWidth, 0, 0, -h * 0.12), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("page accounting"));
    return pixmap;
}

QPixmap QueltPictures::aboutPicture(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(236, 244, 252));
    sky.setColorAt(1, QColor(196, 218, 240));
    p.fillRect(pixmap.rect(), sky);

    // A fanned stack of pages.
    const QSizeF page(size.width() * 0.36, size.height() * 0.62);
    const QPointF origin(size.width() * 0.12, size.height() * 0.18);
    // Pages are drawn from back (i = 3) to front, so the front page covers the rest. Each is
    // offset 8 by 6 pixels and turned 3° more: from -6° at the front to +3° at the back.
    // save/restore keeps each transform to its own page.
    for (int i = 3; i >= 0; --i) {
        p.save();
        p.translate(origin + QPointF(i * 8, i * 6));
        p.rotate(-6 + i * 3);
        p.setPen(QPen(QColor(150, 160, 175), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(QPointF(0, 0), page));
        p.setPen(QPen(QColor(200, 206, 215), 2));
        for (int line = 1; line < 8; ++line) {
            const qreal y = page.height() * line / 9.0;
            p.drawLine(QPointF(page.width() * 0.12, y), QPointF(page.width() * (line % 3 == 0 ? 0.6 : 0.88), y));
        }
        p.restore();
    }

    // The bar chart beside them.
    const QRectF chart(size.width() * 0.6, size.height() * 0.22, size.width() * 0.32, size.height() * 0.58);
    p.setPen(QPen(Ink, 2));
    p.drawLine(chart.bottomLeft(), chart.bottomRight());
    // The bars are inset 6 from the axis start and end 2 pixels above it, so they stand on the
    // line rather than cover it.
    drawBars(p, chart.adjusted(6, 0, 0, -2));
    return pixmap;
}

QIcon QueltPictures::windowIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(Ink, 1.5));
    // The tile sits 1 pixel in from each edge of the 32-pixel icon so the 1.5-pixel pen is not
    // clipped.
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 4, 4);
    drawBars(p, QRectF(6, 6, 22, 21));
    return QIcon(pixmap);
}

} // namespace quelt
