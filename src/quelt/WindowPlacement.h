#pragma once

class QWidget;

namespace quelt {

class WindowPlacement
{
public:
    // Moves a window so that it stands in the middle of the screen it is on (the primary screen
    // before it is shown).
    static void centreOnScreen(QWidget *window);
    // Moves a window into the middle of the window that owns it (its parent); nothing without one.
    static void centreOnOwner(QWidget *window);
};

} // namespace quelt
