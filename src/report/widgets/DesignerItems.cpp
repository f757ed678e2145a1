/*
 * Draws a report page in a QGraphicsScene whose units are millimetres. Band items have a caption
 * strip above them and a draggable bottom edge; view items paint texts, lines, rectangles and
 * placeholders. Dragging a view snaps its position to Grid, and dragging its corner handle or a
 * band's edge snaps the new size the same way. Text uses fonts sized FontScale times too large and
 * a painter scaled back by 1/FontScale, because a font pixel size must be a whole number.
 */
#include "DesignerItems.h"

#include "report/engine/ReportTexts.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace quelt::report {

namespace {

double snap(double mm)
{
    // Rounds to the nearest multiple of Grid, halves away from zero.
    return std::round(mm / DesignerViewItem::Grid) * DesignerViewItem::Grid;
}

QPen framePen(const ReportView &view)
{
    const QColor color = view.frameColor.isNone() ? QColor(Qt::black) : view.frameColor.toQColor();
    // A template width in 96-per-inch pixels becomes millimetres: width 1 gives about 0.26 mm. The
    // pen is not cosmetic, so it thickens with zoom.
    QPen pen(color, view.frameWidth * 25.4 / 96); // template pixels to millimetres
    pen.setCosmetic(false);
    return pen;
}

} // namespace

QFont canvasFont(const ReportFont &font)
{
    QFont f(font.family);
    // Points to millimetres (25.4/72), then times FontScale: 10 pt is about 3.53 mm before
    // scaling, and the rounded pixel size is never below 1.
    f.setPixelSize(qMax(1, int(std::lround(font.pointSize * 25.4 / 72 * FontScale))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

DesignerBandItem::DesignerBandItem(const ReportBand &band, double width)
    : QGraphicsRectItem(0, 0, width, band.height)
    , m_name(band.name)
    , m_caption(caption(band.type) + QStringLiteral(": ") + band.name
                + (band.dataSetName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(band.dataSetName)))
    , m_templateHeight(band.height)
    , m_edge(new DesignerBandEdgeItem(this))
{
    setFlag(ItemIsSelectable);
    setPen(Qt::NoPen);
    setBrush(QColor(0xF4, 0xF6, 0xFA));
}

void DesignerBandItem::setHeight(double height)
{
    // prepareGeometryChange() must come first because the bounding rect changes with the height;
    // the edge handle is then moved to the new bottom.
    prepareGeometryChange();
    setRect(0, 0, rect().width(), qMax(0.0, height));
    m_edge->follow();
}

QRectF DesignerBandItem::boundingRect() const
{
    // Extends above the band by CaptionHeight so the strip is repainted and, through shape(),
    // clicks on it select the band.
    return rect().adjusted(0, -CaptionHeight, 0, 0);
}

QPainterPath DesignerBandItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

QString DesignerBandItem::caption(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return ReportTexts::text(ReportTexts::BandReportTitle);
    case BandType::PageHeader:
        return ReportTexts::text(ReportTexts::BandPageHeader);
    case BandType::GroupHeader:
        return ReportTexts::text(ReportTexts::BandGroupHeader);
    case BandType::MasterData:
        return ReportTexts::text(ReportTexts::BandMasterData);
    case BandType::GroupFooter:
        return ReportTexts::text(ReportTexts::BandGroupFooter);
    case BandType::ReportSummary:
        return ReportTexts::text(ReportTexts::BandReportSummary);
    case BandType::PageFooter:
        return ReportTexts::text(ReportTexts::BandPageFooter);
    case BandType::DataHeader:
        return ReportTexts::text(ReportTexts::BandDataHeader);
    case BandType::DataFooter:
        return ReportTexts::text(ReportTexts::BandDataFooter);
    }
    return {};
}

void DesignerBandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF r = rect();
    painter->fillRect(r, isSelected() ? QColor(0xDD, 0xE8, 0xF8) : brush().color());
    // The caption strip above the band.
    const QRectF strip(r.left(), r.top() - CaptionHeight, r.width(), CaptionHeight);
    painter->fillRect(strip, isSelected() ? QColor(0x9D, 0xB9, 0xE3) : QColor(0xC9, 0xD3, 0xE3));
    painter->save();
    // Pairs with the enlarged font from canvasFont(); the strip's coordinates are multiplied by
    // FontScale to match, with 10 units of inset on each side.
    painter->scale(1 / FontScale, 1 / FontScale);
    ReportFont captionFont;
    captionFont.pointSize = 8.5; // as tall as the strip allows
    painter->setFont(canvasFont(captionFont));
    painter->setPen(QColor(0x30, 0x30, 0x40));
    const QRectF scaled(strip.left() * FontScale + 10, strip.top() * FontScale, strip.width() * FontScale - 20,
                        strip.height() * FontScale);
    painter->drawText(scaled, Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    painter->restore();
    // Width 0 gives a cosmetic one-pixel line at any zoom.
    QPen edge(QColor(0x90, 0x9C, 0xB0), 0);
    painter->setPen(edge);
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    Q_UNUSED(option)
}

DesignerBandEdgeItem::DesignerBandEdgeItem(DesignerBandItem *band)
    : QGraphicsRectItem(band)
    , m_band(band)
{
    setPen(Qt::NoPen);
    setCursor(Qt::SizeVerCursor);
    follow();
}

void DesignerBandEdgeItem::follow()
{
    const QRectF band = m_band->rect();
    // A strip 2*Reach high centred on the band's bottom edge, across its full width.
    setRect(band.left(), band.bottom() - Reach, band.width(), 2 * Reach);
}

void DesignerBandEdgeItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting the left press makes the scene send the following moves to this item; other
    // buttons are ignored so they reach the items below.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void DesignerBandEdgeItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The cursor's y in band coordinates, snapped, becomes the new height; setHeight() clamps it
    // at 0. Only the item changes here, not the template.
    m_band->setHeight(snap(m_band->mapFromScene(event->scenePos()).y()));
}

DesignerViewItem::DesignerViewItem(const ReportView &view)
    : m_view(view)
{
    const QRectF g = view.geometry;
    // The position is the view's top-left and the rect starts at 0,0, so geometry() rebuilds the
    // view's rectangle from the two.
    setPos(g.topLeft());
    setRect(0, 0, g.width(), g.height());
    // ItemSendsGeometryChanges is what makes itemChange() receive the position changes it snaps.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

QRectF DesignerViewItem::geometry() const
{
    return QRectF(pos(), rect().size());
}

QRectF DesignerViewItem::boundingRect() const
{
    const double pad = Handle;
    // Padded by Handle on every side so the resize square drawn across the bottom-right corner
    // lies inside the area Qt repaints.
    return rect().normalized().adjusted(-pad, -pad, pad, pad);
}

QPainterPath DesignerViewItem::shape() const
{
    QPainterPath path = QGraphicsRectItem::shape();
    // Only a selected view offers the handle, so only then does it count for hits.
    if (isSelected())
        path.addRect(handleRect());
    return path;
}

QRectF DesignerViewItem::handleRect() const
{
    const QPointF corner = rect().bottomRight();
    // A 2*Handle square centred on the corner, twice the square paint() draws, so the handle is
    // easier to hit.
    return QRectF(corner - QPointF(Handle, Handle), QSizeF(2 * Handle, 2 * Handle));
}

QVariant DesignerViewItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange) {
        const QPointF p = value.toPointF();
        // Each proposed position during a drag is replaced by its snapped value.
        return QPointF(snap(p.x()), snap(p.y()));
    }
    return QGraphicsRectItem::itemChange(change, value);
}

bool DesignerViewItem::onHandle(QPointF local) const
{
    return isSelected() && handleRect().contains(local);
}

void DesignerViewItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A press on the handle starts a resize and is not passed on, so the base class neither moves
    // nor reselects the item.
    if (event->button() == Qt::LeftButton && onHandle(event->pos())) {
        m_resizing = true;
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void DesignerViewItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing) {
        // The new size is the cursor's position relative to the item's origin, snapped; lines may
        // reach zero so they can lie flat, other kinds stay at least one Grid.
        const double minimum = m_view.kind == ReportView::Kind::Line ? 0 : Grid;
        prepareGeometryChange();
        setRect(0, 0, qMax(minimum, snap(event->pos().x())), qMax(minimum, snap(event->pos().y())));
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void DesignerViewItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_resizing = false;
    QGraphicsRectItem::mouseReleaseEvent(event);
}

void DesignerViewItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(onHandle(event->pos()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    QGraphicsRectItem::hoverMoveEvent(event);
}

void DesignerViewItem::paintText(QPainter *painter) const
{
    const QRectF r = rect();
    if (!m_view.fill.isNone())
        painter->fillRect(r, m_view.fill.toQColor());
    painter->save();
    painter->scale(1 / FontScale, 1 / FontScale);
    painter->setFont(canvasFont(m_view.font));
    painter->setPen(m_view.font.color.isNone() ? QColor(Qt::black) : m_view.font.color.toQColor());
    const QRectF scaled(r.left() * FontScale + 5, r.top() * FontScale, r.width() * FontScale - 10,
                        r.height() * FontScale);
    painter->setClipRect(scaled);
    // The view's alignment value is used directly as Qt text flags, with word wrap added when
    // asked.
    int flags = int(m_view.alignment);
    if (m_view.wordWrap)
        flags |= Qt::TextWordWrap;
    painter->drawText(scaled, flags, m_view.text);
    painter->restore();
    // frameLines is a bit set: each side whose bit is set gets its own line in the frame pen.
    if (m_view.frameLines != 0) {
        painter->setPen(framePen(m_view));
        if (m_view.frameLines & FrameLeft)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (m_view.frameLines & FrameRight)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (m_view.frameLines & FrameTop)
            painter->drawLine(r.topLeft(), r.topRight());
        if (m_view.frameLines & FrameBottom)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
    } else {
        // An outline so that an empty text can be found.
        painter->setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 0, Qt::DotLine));
        painter->drawRect(r);
    }
}

// An object the engine does not print: a grey placeholder that names its type.
void DesignerViewItem::paintKept(QPainter *painter) const
{
    const QRectF r = rect();
    painter->setPen(QPen(QColor(0x90, 0x90, 0x90), 0));
    painter->setBrush(QColor(0xD8, 0xD8, 0xD8));
    painter->drawRect(r);
    painter->save();
    painter->scale(1 / FontScale, 1 / FontScale);
    ReportFont font;
    font.pointSize = 8;
    painter->setFont(canvasFont(font));
    painter->setPen(QColor(0x50, 0x50, 0x50));
    const QRectF scaled(r.left() * FontScale, r.top() * FontScale, r.width() * FontScale, r.height() * FontScale);
    painter->setClipRect(scaled);
    // Shows the unprinted object's type name, wrapped at any character so it fits small
    // placeholders.
    painter->drawText(scaled, Qt::AlignCenter | Qt::TextWrapAnywhere, m_view.keptType);
    painter->restore();
}

void DesignerViewItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = rect();
    switch (m_view.kind) {
    case ReportView::Kind::Text:
        paintText(painter);
        break;
    case ReportView::Kind::Line:
        painter->setPen(framePen(m_view));
        // A line runs from the top-left to the bottom-right of its rect, so its width and height
        // set its direction.
        painter->drawLine(r.topLeft(), r.bottomRight());
        break;
    case ReportView::Kind::Rectangle:
        painter->setPen(framePen(m_view));
        painter->setBrush(m_view.fill.isNone() ? QBrush(Qt::NoBrush) : QBrush(m_view.fill.toQColor()));
        painter->drawRect(r);
        break;
    case ReportView::Kind::Kept:
        paintKept(painter);
        break;
    }
    // The selection frame and handle are drawn over every kind in cosmetic pens; the filled square
    // is Handle wide, centred on the corner.
    if (isSelected()) {
        painter->setPen(QPen(QColor(0x20, 0x60, 0xD0), 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->fillRect(QRectF(r.bottomRight() - QPointF(Handle / 2, Handle / 2), QSizeF(Handle, Handle)),
                          QColor(0x20, 0x60, 0xD0));
    }
}

} // namespace quelt::report
