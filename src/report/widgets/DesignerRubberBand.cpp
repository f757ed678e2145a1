/*
 * Turns a left press on empty design space into either a click or a rubber band. press keeps a
 * copy of the event and resets the state. move decides when the drag distance is passed and then
 * draws the band. release hides the band and hands back the press only when no drag happened. Each
 * press should therefore be followed by moves and then by one release.
 */
#include "DesignerRubberBand.h"

#include <QApplication>
#include <QRubberBand>

namespace quelt::report {

DesignerRubberBand::DesignerRubberBand(QWidget *viewport)
    : m_band(new QRubberBand(QRubberBand::Rectangle, viewport))
{
    m_band->setObjectName(QStringLiteral("DesignerRubberBand"));
}

DesignerRubberBand::~DesignerRubberBand() = default; // the viewport owns the widget

void DesignerRubberBand::press(const QMouseEvent &event)
{
    // A clone, so the press can still be handed back as a click after Qt has finished with the
    // original event.
    m_press.reset(static_cast<QMouseEvent *>(event.clone()));
    m_dragging = false;
    m_adds = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    m_rect = QRect();
}

bool DesignerRubberBand::move(QPoint at)
{
    if (!m_press)
        return false;
    const QPoint origin = m_press->position().toPoint();
    // Until the first drag, a move shorter than the start-drag distance keeps the press a click
    // (for example 3 pixels with a distance of 10). Once dragging, the band follows the mouse even
    // back near the start.
    if (!m_dragging && (at - origin).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_dragging = true;
    m_rect = QRect(origin, at).normalized();
    m_band->setGeometry(m_rect);
    m_band->show();
    return true;
}

std::unique_ptr<QMouseEvent> DesignerRubberBand::release()
{
    m_band->hide();
    std::unique_ptr<QMouseEvent> press = std::move(m_press);
    // After a drag the kept press is dropped, so the caller gets nullptr and runs no click.
    if (m_dragging)
        press.reset();
    m_dragging = false;
    return press;
}

} // namespace quelt::report
