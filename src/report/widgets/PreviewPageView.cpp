/*
 * Draws one prepared page on a dark background at a scale in pixels per millimetre, offset by
 * Border pixels. It also maps mouse positions back to millimetres to find drill-down sections for
 * the cursor and for clicks. setPage and setScale both resize the widget to sizeHint, so a scroll
 * area holding it follows the page size and zoom.
 */
#include "PreviewPageView.h"

#include "report/render/PageRenderer.h"

#include <QMouseEvent>
#include <QPainter>

namespace quelt::report {

PreviewPageView::PreviewPageView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPageView::setPage(const PreparedReport *report, int pageIndex)
{
    m_report = report;
    m_page = pageIndex;
    resize(sizeHint());
    update();
}

void PreviewPageView::setScale(double pixelsPerMm)
{
    // A floor of 0.05 pixels per millimetre keeps the widget from shrinking to nothing or taking a
    // zero or negative scale.
    m_scale = qMax(0.05, pixelsPerMm);
    resize(sizeHint());
    update();
}

const PreparedPage *PreviewPageView::page() const
{
    // Null when there is no report or the index is outside its pages; painting, sizing and hit
    // tests all handle that.
    if (!m_report || m_page < 0 || m_page >= m_report->pages.size())
        return nullptr;
    return &m_report->pages.at(m_page);
}

QSize PreviewPageView::sizeHint() const
{
    const PreparedPage *p = page();
    // Without a page, A4 portrait in millimetres is used; at scale 2 the hint is 420+24 by 594+24
    // pixels.
    const QSizeF mm = p ? p->size : QSizeF(210, 297);
    return QSize(qCeil(mm.width() * m_scale) + 2 * Border, qCeil(mm.height() * m_scale) + 2 * Border);
}

void PreviewPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const PreparedPage *p = page();
    if (!p)
        return;
    const QRectF paper(Border, Border, p->size.width() * m_scale, p->size.height() * m_scale);
    // A translucent shadow three pixels down and right, with the white paper drawn over it.
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(paper, Qt::white);
    PageRenderer(*m_report).paint(painter, m_page, m_scale, paper.topLeft());
}

QString PreviewPageView::sectionAt(QPointF pixel) const
{
    const PreparedPage *p = page();
    if (!p)
        return {};
    // Converts pixels to page millimetres by removing the border and dividing by the scale: x 112
    // at scale 2 gives (112-12)/2 = 50 mm.
    return p->sectionAt(QPointF((pixel.x() - Border) / m_scale, (pixel.y() - Border) / m_scale));
}

void PreviewPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString section = sectionAt(event->position());
    if (!section.isEmpty())
        Q_EMIT sectionClicked(section);
}

void PreviewPageView::mouseMoveEvent(QMouseEvent *event)
{
    // Runs on every move, because mouse tracking is on, so the hand shows without a button held.
    setCursor(sectionAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

} // namespace quelt::report
