#pragma once

#include "report/engine/ReportTemplate.h"

#include <QGraphicsRectItem>

namespace quelt::report {

// The canvas works in millimetres: one scene unit is one millimetre.

// A band: its area across the printable width, with its caption in the corner.
class DesignerBandItem : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 1 };
    DesignerBandItem(const ReportBand &band, double width);
    int type() const override { return Type; }
    QString name() const { return m_name; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static QString caption(BandType type);

private:
    QString m_name;
    QString m_caption;
};

// A text, line or rectangle on its band. Moves snap to whole millimetres; the square at the
// bottom-right corner of a selected object resizes it.
class DesignerViewItem : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 2 };
    explicit DesignerViewItem(const ReportView &view);
    int type() const override { return Type; }
    QString name() const { return m_view.name; }
    // The geometry on the canvas now, relative to the band (millimetres).
    QRectF geometry() const;
    const ReportView &view() const { return m_view; }

    QRectF boundingRect() const override;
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
    void paintText(QPainter *painter) const;

    ReportView m_view;
    bool m_resizing = false;
};

// The font of a template at the canvas's millimetre scale, for a painter scaled by 1/FontScale.
QFont canvasFont(const ReportFont &font);
constexpr double FontScale = 10;

} // namespace quelt::report
