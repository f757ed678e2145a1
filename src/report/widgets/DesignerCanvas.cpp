#include "DesignerCanvas.h"

#include "DesignerDocument.h"
#include "DesignerItems.h"

#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMimeData>

#include <cmath>

namespace quelt::report {

namespace {

// The size of a text made by dropping a field.
const QSizeF DroppedTextSize(35, 5);

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument &document, QWidget *parent)
    : QGraphicsView(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setScene(&m_scene);
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::TextAntialiasing);
    setBackgroundBrush(QColor(0x80, 0x80, 0x88));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scale(PixelsPerMm, PixelsPerMm);
    connect(&m_scene, &QGraphicsScene::selectionChanged, this, &DesignerCanvas::sceneSelectionChanged);
    connect(&document, &DesignerDocument::changed, this, &DesignerCanvas::rebuild);
    connect(&document, &DesignerDocument::selectionChanged, this, &DesignerCanvas::showSelection);
    rebuild();
}

DesignerCanvas::~DesignerCanvas()
{
    // The scene deselects its items as it empties: that is no choice of the user's.
    disconnect(&m_scene, nullptr, this, nullptr);
}

void DesignerCanvas::rebuild()
{
    m_rebuilding = true;
    m_scene.clear();
    ReportPage *page = m_document.page();
    const QSizeF size = page->pageSize();
    std::vector<ReportBand *> bands = page->orderedBands();
    // The bands one under the other in their order, each under its caption strip.
    double stacked = 0;
    for (const ReportBand *band : bands)
        stacked += DesignerDocument::BandGap + band->height;
    const double bottom = qMax(size.height(), page->margins.top() + stacked + page->margins.bottom());
    auto *paper = m_scene.addRect(QRectF(QPointF(0, 0), QSizeF(size.width(), bottom)), QPen(Qt::black, 0), Qt::white);
    paper->setZValue(-2);
    const QRectF printable(page->margins.left(), page->margins.top(), page->bandWidth(),
                           bottom - page->margins.top() - page->margins.bottom());
    auto *margins = m_scene.addRect(printable, QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DashLine));
    margins->setZValue(-1);

    double y = page->margins.top();
    for (ReportBand *band : bands) {
        auto *bandItem = new DesignerBandItem(*band, page->bandWidth());
        y += DesignerDocument::BandGap;
        bandItem->setPos(page->margins.left(), y);
        y += band->height;
        m_scene.addItem(bandItem);
        // Views are children of their bands: their positions are the band's millimetres.
        for (const auto &view : band->views)
            (new DesignerViewItem(*view))->setParentItem(bandItem);
    }
    m_scene.setSceneRect(QRectF(-10, -10, size.width() + 20, bottom + 20));
    m_rebuilding = false;
    showSelection();
}

void DesignerCanvas::showSelection()
{
    m_rebuilding = true;
    const QStringList selected = m_document.selection();
    for (QGraphicsItem *item : m_scene.items()) {
        if (item->type() == DesignerViewItem::Type)
            item->setSelected(selected.contains(static_cast<DesignerViewItem *>(item)->name()));
        else if (item->type() == DesignerBandItem::Type)
            item->setSelected(selected.contains(static_cast<DesignerBandItem *>(item)->name()));
    }
    m_rebuilding = false;
}

void DesignerCanvas::sceneSelectionChanged()
{
    if (m_rebuilding)
        return;
    QStringList names;
    for (QGraphicsItem *item : m_scene.selectedItems()) {
        if (item->type() == DesignerViewItem::Type)
            names << static_cast<DesignerViewItem *>(item)->name();
        else if (item->type() == DesignerBandItem::Type)
            names << static_cast<DesignerBandItem *>(item)->name();
    }
    names.sort();
    m_document.select(names);
}

DesignerViewItem *DesignerCanvas::viewItem(const QString &name) const
{
    for (QGraphicsItem *item : m_scene.items()) {
        if (item->type() == DesignerViewItem::Type && static_cast<DesignerViewItem *>(item)->name() == name)
            return static_cast<DesignerViewItem *>(item);
    }
    return nullptr;
}

DesignerBandItem *DesignerCanvas::bandItem(const QString &name) const
{
    for (QGraphicsItem *item : m_scene.items()) {
        if (item->type() == DesignerBandItem::Type && static_cast<DesignerBandItem *>(item)->name() == name)
            return static_cast<DesignerBandItem *>(item);
    }
    return nullptr;
}

DesignerBandItem *DesignerCanvas::bandAt(QPoint viewportPoint) const
{
    for (QGraphicsItem *item : items(viewportPoint)) {
        if (item->type() == DesignerBandItem::Type)
            return static_cast<DesignerBandItem *>(item);
        if (item->parentItem() && item->parentItem()->type() == DesignerBandItem::Type)
            return static_cast<DesignerBandItem *>(item->parentItem());
    }
    return nullptr;
}

QPoint DesignerCanvas::viewportPoint(const QString &bandName, QPointF mm) const
{
    DesignerBandItem *band = bandItem(bandName);
    return band ? mapFromScene(band->mapToScene(mm)) : QPoint();
}

void DesignerCanvas::commitMovedItems()
{
    QList<std::pair<QString, QRectF>> moved;
    for (QGraphicsItem *item : m_scene.items()) {
        if (item->type() != DesignerViewItem::Type)
            continue;
        auto *viewItem = static_cast<DesignerViewItem *>(item);
        if (viewItem->geometry() != viewItem->view().geometry)
            moved.append({viewItem->name(), viewItem->geometry()});
    }
    if (!moved.isEmpty())
        m_document.setViewGeometries(moved);
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    commitMovedItems();
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    case Qt::Key_Delete:
        m_document.removeSelection();
        return;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    step *= DesignerViewItem::Grid;
    if (event->modifiers() & Qt::ShiftModifier)
        m_document.resizeSelection(QSizeF(step.x(), step.y()));
    else
        m_document.moveSelection(step);
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(expressionMimeType()))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(expressionMimeType()) && bandAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    DesignerBandItem *band = bandAt(event->position().toPoint());
    if (!band || !event->mimeData()->hasFormat(expressionMimeType())) {
        event->ignore();
        return;
    }
    const QString expression = QString::fromUtf8(event->mimeData()->data(expressionMimeType()));
    QPointF at = band->mapFromScene(mapToScene(event->position().toPoint()));
    at = QPointF(std::round(at.x()), std::round(at.y()));
    at.setX(qBound(0.0, at.x(), qMax(0.0, band->rect().width() - DroppedTextSize.width())));
    at.setY(qBound(0.0, at.y(), qMax(0.0, band->rect().height() - DroppedTextSize.height())));
    m_document.addView(ReportView::Kind::Text, band->name(), QRectF(at, DroppedTextSize), expression);
    event->acceptProposedAction();
}

} // namespace quelt::report
