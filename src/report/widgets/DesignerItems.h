#pragma once

#include "report/engine/ReportTemplate.h"

#include <QGraphicsRectItem>

namespace quelt::report {

// The canvas works in millimetres: one scene unit is one millimetre.

class DesignerBandEdgeItem;

// A band: its area across the printable width under a caption strip. Its lower edge can be
// dragged to change its height; the height shown then differs from the template's until the
// canvas takes it over.
class DesignerBandItem : public QGraphicsRectItem
{
public:
    enum {
        Type = UserType + 1
    };
    DesignerBandItem(const ReportBand &band, double width);
    int type() const override { return Type; }
    QString name() const { return m_name; }
    // The height the template gives the band.
    double templateHeight() const { return m_templateHeight; }
    void setHeight(double height);

    // The caption strip belongs to the band: a click on it selects the band.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static QString caption(BandType type);
    static constexpr double CaptionHeight = 4;

private:
    QString m_name;
    QString m_caption;
    double m_templateHeight;
    DesignerBandEdgeItem *m_edge;
};

// The grip along a band's lower edge: dragging it sets the band's height on the millimetre grid.
class DesignerBandEdgeItem : public QGraphicsRectItem
{
public:
    enum {
        Type = UserType + 3
    };
    explicit DesignerBandEdgeItem(DesignerBandItem *band);
    int type() const override { return Type; }
    // Along the band's lower edge, reaching this far above and below it.
    void follow();
    static constexpr double Reach = 1;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    DesignerBandItem *m_band;
};

// A text, line, rectangle or kept object on its band (or a kept one on the page). Moves snap to whole millimetres; the square at the
// bottom-right corner of a selected object resizes it.
class DesignerViewItem : public QGraphicsRectItem
{
public:
    enum {
        Type = UserType + 2
    };
    explicit DesignerViewItem(const ReportView &view);
    int type() const override { return Type; }
    QString name() const { return m_view.name; }
    // The geometry on the canvas now, relative to the band (millimetres).
    QRectF geometry() const;
    const ReportView &view() const { return m_view; }

    QRectF boundingRect() const override;
    // The handle of a selected object is part of it, also where it stands out of the object.
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static constexpr double Grid = 1;
    static constexpr double Handle = 1.6;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    bool onHandle(QPointF local) const;
    // Where a press resizes: around the bottom-right corner.
    QRectF handleRect() const;
    void paintText(QPainter *painter) const;
    void paintKept(QPainter *painter) const;

    ReportView m_view;
    bool m_resizing = false;
};

// The font of a template at the canvas's millimetre scale, for a painter scaled by 1/FontScale.
QFont canvasFont(const ReportFont &font);
constexpr double FontScale = 10;

} // namespace quelt::report
