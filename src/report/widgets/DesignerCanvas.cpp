/*
 * Shows a DesignerDocument as a QGraphicsScene that is rebuilt whole on each change signal from
 * the document. The scene holds the paper, the dashed printable area, and the band items stacked
 * with a gap above each, with their views as children. The page's own views sit on a raised layer.
 * Selection flows both ways, and m_rebuilding keeps the canvas's own changes to the scene from
 * echoing back to the document. Mouse input either drives the canvas's rubber band or goes to the
 * scene. On release, changed band heights and moved views are committed to the document. Zoom is a
 * scale transform from millimetres to screen pixels.
 */
#include "DesignerCanvas.h"

#include "DesignerDocument.h"
#include "DesignerItems.h"

#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace quelt::report {

namespace {

// The size of a text made by dropping a field.
const QSizeF DroppedTextSize(35, 5);
// The grey around the paper.
constexpr double PaperSurround = 5;
// One step of a mouse wheel.
constexpr int WheelStep = 120;
// The page's own objects lie over the bands, also over a band whose objects are being dragged.
constexpr double PageObjectsZ = 2;

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument &document, QWidget *parent)
    : QGraphicsView(parent)
    , m_document(document)
    , m_rubberBand(viewport())
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setScene(&m_scene);
    setAcceptDrops(true);
    setDragMode(QGraphicsView::NoDrag); // the rubber band is the canvas's own: it also starts on a band
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::TextAntialiasing);
    setBackgroundBrush(QColor(0x80, 0x80, 0x88));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The transform is set before the first rebuild. Since m_fitPageWidth starts true, rebuild
    // then replaces this zoom with the page-width fit.
    applyZoom(1);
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
    // Clearing the scene deselects its items and so fires selectionChanged. The flag keeps that
    // from reaching the document as a user's choice.
    m_rebuilding = true;
    m_scene.clear();
    // These pointed at items that clear has just deleted.
    m_bands.clear();
    ReportPage *page = m_document.page();
    const QSizeF size = page->pageSize();
    std::vector<ReportBand *> bands = page->orderedBands();
    // The bands one under the other in their order, each under its caption strip.
    double stacked = 0;
    for (const ReportBand *band : bands)
        stacked += DesignerDocument::BandGap + band->height;
    // The paper grows past its size when the stacked bands need more room. For example, a 297 mm
    // page with 10 mm margins and bands totalling 300 mm with their gaps gives 320 mm.
    const double bottom = qMax(size.height(), page->margins.top() + stacked + page->margins.bottom());
    auto *paper = m_scene.addRect(QRectF(QPointF(0, 0), QSizeF(size.width(), bottom)), QPen(Qt::black, 0), Qt::white);
    // The paper at -2 and the margin outline at -1 stay under the bands, which are at 0.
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
        m_bands.push_back(bandItem);
        // Views are children of their bands: their positions are the band's millimetres.
        for (const auto &view : band->views)
            (new DesignerViewItem(*view))->setParentItem(bandItem);
    }
    // The page's own objects over the bands, from the printable area's top-left corner, where
    // they print on the paper.
    auto *onPage = new QGraphicsRectItem;
    // A rect item with no pen and an empty rect. It only places its children at the printable
    // corner and lifts them over the bands.
    onPage->setPen(Qt::NoPen);
    onPage->setPos(page->margins.left(), page->margins.top());
    onPage->setZValue(PageObjectsZ);
    m_scene.addItem(onPage);
    for (ReportView *view : m_document.shownPageViews())
        (new DesignerViewItem(*view))->setParentItem(onPage);
    // The grey surround is added on every side. pageWidthZoom divides by this width, so the
    // surround is fitted as well.
    m_scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size.width(), bottom))
                             .adjusted(-PaperSurround, -PaperSurround, PaperSurround, PaperSurround));
    m_rebuilding = false;
    // The items are new, so the document's selection is applied to them afresh.
    showSelection();
    // The page width may have changed with the document.
    if (m_fitPageWidth)
        applyZoom(pageWidthZoom());
}

const QList<int> &DesignerCanvas::zoomPercentages()
{
    static const QList<int> percentages{25, 50, 75, 100, 125, 150, 200, 300, 400};
    return percentages;
}

void DesignerCanvas::applyZoom(double zoom)
{
    // Clamped to 0.25 to 4. A zoom of 1 maps one millimetre to ScreenPixelsPerMm, about 3.78
    // screen pixels.
    m_zoom = qBound(MinZoom, zoom, MaxZoom);
    setTransform(QTransform::fromScale(m_zoom * ScreenPixelsPerMm, m_zoom * ScreenPixelsPerMm));
    Q_EMIT zoomChanged();
}

double DesignerCanvas::pageWidthZoom() const
{
    // The room with a vertical scroll bar, shown or not, so that fitting does not make it come and go.
    const QScrollBar *bar = verticalScrollBar();
    // For example, an 800 px viewport with a shown 17 px bar whose hint is 17 gives 798. With the
    // bar hidden, the viewport is 817 and the room is still 798.
    const int room = viewport()->width() + (bar->isVisible() ? bar->width() : 0) - bar->sizeHint().width() - 2;
    // For a 210 mm page, the scene is 220 mm wide: 798 / (220 × 3.78) ≈ 0.96.
    return room / (m_scene.sceneRect().width() * ScreenPixelsPerMm);
}

void DesignerCanvas::setZoom(double zoom)
{
    // Any explicit zoom ends page-width fitting; only fitPageWidth turns it back on.
    m_fitPageWidth = false;
    applyZoom(zoom);
}

void DesignerCanvas::fitPageWidth()
{
    m_fitPageWidth = true;
    applyZoom(pageWidthZoom());
}

double DesignerCanvas::steppedZoom(int direction) const
{
    // The half-percent margin passes over a step the zoom already sits on, so from 100% zooming in
    // gives 125 rather than 100.
    const double percent = m_zoom * 100;
    // With no step beyond the current zoom, the result is the bound. Zooming in from 400% stays at
    // 4, and zooming out from 25% stays at 0.25.
    double next = direction > 0 ? MaxZoom : MinZoom;
    for (int step : zoomPercentages()) {
        if (direction > 0 && step > percent + 0.5) {
            next = step / 100.0;
            break;
        }
        // The list ascends, so the last step below wins: zooming out from 110% gives 100, not 25.
        if (direction < 0 && step < percent - 0.5)
            next = step / 100.0;
    }
    return next;
}

void DesignerCanvas::zoomIn()
{
    setZoom(steppedZoom(+1));
}

void DesignerCanvas::zoomOut()
{
    setZoom(steppedZoom(-1));
}

void DesignerCanvas::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
    // Partial turns add up across events, so a fine-grained wheel zooms once per 120 units in
    // total, in either direction.
    m_wheelAngle += event->angleDelta().y();
    if (std::abs(m_wheelAngle) < WheelStep)
        return;
    // A step for each notch of the wheel, keeping the point under the mouse where it is.
    const QPoint at = event->position().toPoint();
    // The scene point under the mouse before zooming. After the steps, the scroll bars move by how
    // far that point drifted in the viewport.
    const QPointF held = mapToScene(at);
    while (std::abs(m_wheelAngle) >= WheelStep) {
        const int direction = m_wheelAngle > 0 ? 1 : -1;
        m_wheelAngle -= direction * WheelStep;
        setZoom(steppedZoom(direction));
    }
    const QPoint drift = mapFromScene(held) - at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + drift.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + drift.y());
}

void DesignerCanvas::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // Fitting follows each change of the viewport's width.
    if (m_fitPageWidth)
        applyZoom(pageWidthZoom());
}

void DesignerCanvas::showSelection()
{
    // Setting items' selection from the document fires the scene's selectionChanged; the flag
    // keeps it from going back to the document.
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
    // Sorted, so the same selection gives the document the same list whatever the scene's item
    // order.
    names.sort();
    m_document.select(names);
}

DesignerViewItem *DesignerCanvas::viewItem(const QString &name) const
{
    // A linear search over every scene item, returning the first item with that name.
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
    // items() lists the topmost first. An object on the page itself has a rect item as its parent,
    // so it is passed over and the band beneath it is found.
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
    // A name with no band item gives a null QPoint.
    return band ? mapFromScene(band->mapToScene(mm)) : QPoint();
}

DesignerBandItem *DesignerCanvas::bandAtSceneY(double y) const
{
    for (DesignerBandItem *band : m_bands) {
        const double top = band->scenePos().y();
        // The range is half open, so a y exactly on a band's lower edge does not belong to that
        // band.
        if (y >= top && y < top + band->rect().height())
            return band;
    }
    return nullptr;
}

void DesignerCanvas::stackBandItems()
{
    // Used while an edge is dragged, so the bands below follow the resized band at once. The
    // document hears of the new height only on release.
    double y = m_document.page()->margins.top();
    for (DesignerBandItem *band : m_bands) {
        y += DesignerDocument::BandGap;
        band->setPos(band->pos().x(), y);
        y += band->rect().height();
    }
}

void DesignerCanvas::commitBandHeights()
{
    for (DesignerBandItem *band : m_bands) {
        // A band whose shown height differs from its template's height is the one that was
        // dragged.
        if (band->rect().height() != band->templateHeight()) {
            m_document.setBandHeight(band->name(), band->rect().height());
            return; // one band's edge is dragged at a time
        }
    }
}

void DesignerCanvas::commitMovedItems()
{
    QList<DesignerDocument::ViewPlacement> moved;
    for (QGraphicsItem *item : m_scene.items()) {
        if (item->type() != DesignerViewItem::Type)
            continue;
        auto *viewItem = static_cast<DesignerViewItem *>(item);
        // Unchanged objects are skipped, so a plain click on an object commits nothing.
        if (viewItem->geometry() == viewItem->view().geometry)
            continue;
        if (viewItem->parentItem()->type() != DesignerBandItem::Type) {
            moved.append({viewItem->name(), QString(), viewItem->geometry()}); // on the page itself
            continue;
        }
        // An object goes into the band that holds its top-left corner, where it was put on the page;
        // one put in a gap between bands stays in its own.
        auto *band = static_cast<DesignerBandItem *>(viewItem->parentItem());
        // scenePos is the object's top-left corner in scene millimetres. For example, a corner at
        // y 42 falls in a band spanning 40 to 60.
        DesignerBandItem *target = bandAtSceneY(viewItem->scenePos().y());
        if (!target)
            target = band;
        QRectF geometry = viewItem->geometry();
        // Geometry is relative to the band, so the corner is remapped from the old band's
        // coordinates to the target's. For example, with the old band at scene y 20 and the target
        // at 45, a corner at band y 30 (scene 50) becomes 5 in the target.
        geometry.moveTopLeft(target->mapFromItem(band, geometry.topLeft()));
        moved.append({viewItem->name(), target->name(), geometry});
    }
    if (!moved.isEmpty())
        m_document.placeViews(moved);
}

bool DesignerCanvas::startsRubberBand(QPoint viewportPoint) const
{
    // The topmost item decides: objects and band edges lie over their bands.
    for (QGraphicsItem *item : items(viewportPoint)) {
        if (item->type() == DesignerBandItem::Type)
            return true;
        if (item->type() == DesignerViewItem::Type || item->type() == DesignerBandEdgeItem::Type)
            return false;
    }
    return true; // the paper, its margins or the grey around it
}

void DesignerCanvas::selectInRubberBand()
{
    // The rubber band's viewport rectangle in scene millimetres.
    const QRectF area = mapToScene(m_rubberBand.rect()).boundingRect();
    // When the band adds, names start from the selection at press time rather than the current
    // one. Shrinking the band therefore drops objects it no longer touches.
    QStringList names = m_rubberBand.adds() ? m_selectedBeforeRubberBand : QStringList();
    for (QGraphicsItem *item : m_scene.items()) {
        if (item->type() != DesignerViewItem::Type)
            continue;
        // Touching counts: also a rule without height, which has no area to intersect.
        const QRectF r = item->mapRectToScene(static_cast<DesignerViewItem *>(item)->rect().normalized());
        const QString name = static_cast<DesignerViewItem *>(item)->name();
        // A closed-interval overlap test on each axis, so edges that merely touch count.
        if (r.left() <= area.right() && r.right() >= area.left() && r.top() <= area.bottom() && r.bottom() >= area.top()
            && !names.contains(name))
            names << name;
    }
    names.sort();
    m_document.select(names);
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_rubberBand.isPressed()
        && startsRubberBand(event->position().toPoint())) {
        m_rubberBand.press(*event);
        // The selection at press time is the base that an adding rubber band builds on.
        m_selectedBeforeRubberBand = m_document.selection();
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
    // Dragged objects are drawn over the bands they pass.
    for (QGraphicsItem *item : m_scene.selectedItems()) {
        if (item->type() == DesignerViewItem::Type && item->parentItem()->type() == DesignerBandItem::Type)
            item->parentItem()->setZValue(1);
    }
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_rubberBand.isPressed()) {
        // The selection is recomputed only when move reports true.
        if (m_rubberBand.move(event->position().toPoint()))
            selectInRubberBand();
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
    // A grabbed band edge means a height drag, so the bands are restacked.
    if (m_scene.mouseGrabberItem() && m_scene.mouseGrabberItem()->type() == DesignerBandEdgeItem::Type)
        stackBandItems();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_rubberBand.isPressed()) {
        // Releasing another button leaves the rubber band pressed.
        if (event->button() != Qt::LeftButton)
            return;
        // A click where no rubber band was drawn: the scene has it, and selects the band or clears.
        if (const std::unique_ptr<QMouseEvent> click = m_rubberBand.release()) {
            // The stored press is replayed to the scene before this release, so the scene handles
            // a whole click.
            QGraphicsView::mousePressEvent(click.get());
            QGraphicsView::mouseReleaseEvent(event);
        }
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
    // Bands return to level 0 after a drag raised them.
    for (DesignerBandItem *band : m_bands)
        band->setZValue(0);
    // Each commit calls the document only when a height or a view's geometry differs from the
    // template.
    commitBandHeights();
    commitMovedItems();
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    case Qt::Key_Delete:
        // Delete is consumed here; every key not handled above goes to the view.
        m_document.removeSelection();
        return;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // Each arrow is one DesignerViewItem::Grid step. With Shift the step changes the size instead:
    // Right widens, Left narrows, Down heightens, Up lowers.
    step *= DesignerViewItem::Grid;
    if (event->modifiers() & Qt::ShiftModifier)
        m_document.resizeSelection(QSizeF(step.x(), step.y()));
    else
        m_document.moveSelection(step);
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Any expression drag is accepted on entering; whether it may drop is decided by position in
    // dragMoveEvent.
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
    // The drop point in the band's millimetres, rounded to whole millimetres. It is clamped so the
    // 35 × 5 mm text stays inside the band: a 190 × 8 mm band takes x up to 155 and y up to 3.
    QPointF at = band->mapFromScene(mapToScene(event->position().toPoint()));
    at = QPointF(std::round(at.x()), std::round(at.y()));
    // qMax keeps the upper bound at 0 when the band is narrower or lower than the text, so the
    // text is then placed at 0.
    at.setX(qBound(0.0, at.x(), qMax(0.0, band->rect().width() - DroppedTextSize.width())));
    at.setY(qBound(0.0, at.y(), qMax(0.0, band->rect().height() - DroppedTextSize.height())));
    m_document.dropField(band->name(), QRectF(at, DroppedTextSize), expression);
    event->acceptProposedAction();
}

} // namespace quelt::report
