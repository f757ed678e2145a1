/*
 * Draws the tool's emblem with QPainter instead of loading image files. paintEmblem lays a rounded
 * blue square and a yellow key on a 32-unit grid scaled to the target rectangle. toolIcon renders
 * it into transparent 16, 32 and 48 pixel pixmaps of one QIcon, and aboutPicture centres it on a
 * white pixmap.
 */
#include "ToolIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quelt::tool {

namespace {

// A page with a key across it: stored data behind a password.
void paintEmblem(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing);
    // One unit is 1/32 of the width: at 48 pixels u is 1.5, so the page is 42 pixels square, inset
    // by 3.
    const qreal u = r.width() / 32.0;
    QLinearGradient page(r.topLeft(), r.bottomRight());
    page.setColorAt(0, QColor(0x2f, 0x6d, 0xb5));
    page.setColorAt(1, QColor(0x1b, 0x3f, 0x73));
    p.setPen(Qt::NoPen);
    p.setBrush(page);
    p.drawRoundedRect(QRectF(r.left() + 2 * u, r.top() + 2 * u, 28 * u, 28 * u), 5 * u, 5 * u);

    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    p.drawEllipse(QPointF(r.left() + 11 * u, r.top() + 16 * u), 6 * u, 6 * u);
    p.drawRect(QRectF(r.left() + 15 * u, r.top() + 14.5 * u, 12 * u, 3 * u));
    p.drawRect(QRectF(r.left() + 22 * u, r.top() + 17 * u, 2.5 * u, 4 * u));
    p.drawRect(QRectF(r.left() + 25 * u, r.top() + 17 * u, 2 * u, 3 * u));
    p.setBrush(QColor(0x1b, 0x3f, 0x73));
    // A dark dot over the key's ring makes its hole.
    p.drawEllipse(QPointF(r.left() + 10 * u, r.top() + 16 * u), 2 * u, 2 * u);
}

} // namespace

QIcon toolIcon()
{
    QIcon icon;
    for (int side : {16, 32, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintEmblem(p, QRectF(0, 0, side, side));
        // The painter is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap aboutPicture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // Leaves an 8 pixel margin on the shorter side: a 100 by 80 picture gets a 64 pixel emblem at
    // (18, 8).
    const int side = qMin(size.width(), size.height()) - 16;
    paintEmblem(p, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
    return pixmap;
}

} // namespace quelt::tool
