#pragma once

#include <QRect>

class QWidget;

namespace quelt {

// Where a window stands when it is shown: in the middle of its screen or of the window that owns
// it, and always inside the screen's available area (no part under a task bar or off the edge;
// a window larger than the area keeps its top-left corner in it). The place is taken when the
// window is shown, after its layout has given it the size it really has; a window shown already
// is placed at once.
class WindowPlacement
{
public:
    // In the middle of the available area of the screen it is on (the primary screen before it
    // is shown).
    static void centreOnScreen(QWidget *window);
    // In the middle of the window that owns it (its parent); on the screen without one.
    static void centreOnOwner(QWidget *window);

    // The frame of the given size centred on `centre`, moved inside `available`.
    static QRect placed(const QSize &frame, const QPoint &centre, const QRect &available);
};

} // namespace quelt
