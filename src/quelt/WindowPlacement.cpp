/*
 * Centres a window either on the free area of its screen or over its parent widget. Both moves
 * work from the window's current frame geometry, so they give the right place only once the window
 * has its final size.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quelt {

void WindowPlacement::centreOnScreen(QWidget *window)
{
    // A window not yet placed on a screen uses the primary screen; with no screen at all nothing
    // moves.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    // Centres the whole frame, title bar included, on the part of the screen that panels and task
    // bars leave free.
    frame.moveCenter(available.center());
    window->move(frame.topLeft());
}

void WindowPlacement::centreOnOwner(QWidget *window)
{
    if (QWidget *owner = window->parentWidget())
        window->move(owner->frameGeometry().center() - window->rect().center());
}

} // namespace quelt
