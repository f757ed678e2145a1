#pragma once

#include "DesignerRubberBand.h"

#include <QGraphicsView>

namespace quelt::report {

class DesignerBandItem;
class DesignerDocument;
class DesignerViewItem;

// The designer's page: the paper with its margins, the bands one under the other and their objects,
// in millimetres. Objects are selected and moved by the mouse (snapping to the millimetre grid; an
// object dragged into another band moves into it) and by the arrow keys (Shift resizes); a drag
// that starts beside the objects draws a rubber band that selects the objects it touches (Shift
// adds them to the selection), and a click there selects the band; a band's lower edge is dragged
// to change its height; a field dropped on a band becomes a text bound to it. Objects placed on the
// page itself that the engine does not print lie over the bands where they stand on the paper.
// Ctrl and the wheel zoom; the canvas starts fitting the page's width into its room and keeps doing
// so until another zoom is chosen.
class DesignerCanvas : public QGraphicsView
{
    Q_OBJECT

public:
    explicit DesignerCanvas(DesignerDocument &document, QWidget *parent = nullptr);
    ~DesignerCanvas() override;

    // The MIME type of a dragged expression ("[Machines."SerialNumber"]").
    static QString expressionMimeType() { return QStringLiteral("application/x-quelt-report-expression"); }

    // The band at a point of the canvas's viewport (nullptr when none).
    DesignerBandItem *bandAt(QPoint viewportPoint) const;
    DesignerViewItem *viewItem(const QString &name) const;
    DesignerBandItem *bandItem(const QString &name) const;
    // The viewport point of a band's point in millimetres.
    QPoint viewportPoint(const QString &bandName, QPointF mm) const;

    // 1 shows the paper at its size on a screen of 96 pixels an inch.
    double zoom() const { return m_zoom; }
    bool fitsPageWidth() const { return m_fitPageWidth; }
    static constexpr double ScreenPixelsPerMm = 96 / 25.4;
    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 4;
    // The steps of zooming in and out.
    static const QList<int> &zoomPercentages();

public Q_SLOTS:
    void rebuild();
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitPageWidth();

Q_SIGNALS:
    void zoomChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void sceneSelectionChanged();
    // Whether a press at a viewport point is the canvas's own: on a band's empty space, its caption
    // or beside the bands, not on an object or a band's edge.
    bool startsRubberBand(QPoint viewportPoint) const;
    // Selects the objects the rubber band touches.
    void selectInRubberBand();
    void showSelection();
    void commitMovedItems();
    void commitBandHeights();
    // Lays the band items one under the other by the heights they show.
    void stackBandItems();
    // The band whose area holds a height of the scene (nullptr in a gap or off the bands).
    DesignerBandItem *bandAtSceneY(double y) const;
    void applyZoom(double zoom);
    // The next zoom step up (+1) or down (-1).
    double steppedZoom(int direction) const;
    double pageWidthZoom() const;

    DesignerDocument &m_document;
    QGraphicsScene m_scene;
    std::vector<DesignerBandItem *> m_bands;
    bool m_rebuilding = false;
    double m_zoom = 1;
    bool m_fitPageWidth = true;
    int m_wheelAngle = 0; // turned with Ctrl held and not zoomed yet
    DesignerRubberBand m_rubberBand;
    QStringList m_selectedBeforeRubberBand;
};

} // namespace quelt::report
