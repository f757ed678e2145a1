#pragma once

#include <QMouseEvent>
#include <QRect>

#include <memory>

class QRubberBand;
class QWidget;

namespace quelt::report {

// A press of the left button where no object takes it (a band's empty space, the paper, the grey
// around it). It stays a click until the mouse moves the start-drag distance away; then it is a
// rubber band drawn in the viewport from the press to the mouse.
class DesignerRubberBand
{
public:
    explicit DesignerRubberBand(QWidget *viewport);
    ~DesignerRubberBand();

    void press(const QMouseEvent &event);
    bool isPressed() const { return m_press != nullptr; }
    // Follows the mouse; true when the press is (now) a rubber band.
    bool move(QPoint at);
    // The rubber band in viewport pixels.
    QRect rect() const { return m_rect; }
    // Shift (or Ctrl, as elsewhere in Qt) held at the press: the band adds to the selection.
    bool adds() const { return m_adds; }
    // Ends the press: the press event of a click, nullptr after a rubber band.
    std::unique_ptr<QMouseEvent> release();

private:
    QRubberBand *m_band;
    std::unique_ptr<QMouseEvent> m_press;
    QRect m_rect;
    bool m_dragging = false;
    bool m_adds = false;
};

} // namespace quelt::report
