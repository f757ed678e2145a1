#pragma once

#include <QGraphicsView>

namespace quelt::report {

class DesignerBandItem;
class DesignerDocument;
class DesignerViewItem;

// The designer's page: the paper with its margins, the bands one under the other and their objects,
// in millimetres. Objects are selected and moved by the mouse (snapping to the millimetre grid) and
// by the arrow keys (Shift resizes); a field dropped on a band becomes a text bound to it.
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

    static constexpr double PixelsPerMm = 96 / 25.4 * 1.25;

public Q_SLOTS:
    void rebuild();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void sceneSelectionChanged();
    void showSelection();
    void commitMovedItems();

    DesignerDocument &m_document;
    QGraphicsScene m_scene;
    bool m_rebuilding = false;
};

} // namespace quelt::report
