#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quelt {

namespace {

enum class Anchor {
    Screen,
    Owner
};

QScreen *screenOf(const QWidget *window)
{
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

void placeNow(QWidget *window, Anchor anchor)
{
    QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QWidget *owner = anchor == Anchor::Owner ? window->parentWidget() : nullptr;
    const QPoint centre = owner ? owner->window()->frameGeometry().center() : available.center();
    // The frame's margins, where the platform knows them before the window is on the screen.
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize frameSize = window->size().grownBy(margins);
    // move() places the frame's top-left corner.
    window->move(WindowPlacement::placed(frameSize, centre, available).topLeft());
}

// Places its window at the first show: Qt has activated the layout and set the size by then, and
// the window is not on the screen yet.
class PlaceAtShow : public QObject
{
public:
    PlaceAtShow(QWidget *window, Anchor anchor)
        : QObject(window)
        , m_anchor(anchor)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            placeNow(static_cast<QWidget *>(watched), m_anchor);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    Anchor m_anchor;
};

void place(QWidget *window, Anchor anchor)
{
    if (window->isVisible())
        placeNow(window, anchor);
    else
        new PlaceAtShow(window, anchor);
}

} // namespace

void WindowPlacement::centreOnScreen(QWidget *window)
{
    place(window, Anchor::Screen);
}

void WindowPlacement::centreOnOwner(QWidget *window)
{
    place(window, Anchor::Owner);
}

QRect WindowPlacement::placed(const QSize &frame, const QPoint &centre, const QRect &available)
{
    QRect rect(QPoint(), frame);
    rect.moveCenter(centre);
    // The bottom-right edge first, so that a frame larger than the area keeps its top-left in it.
    if (rect.right() > available.right())
        rect.moveRight(available.right());
    if (rect.bottom() > available.bottom())
        rect.moveBottom(available.bottom());
    if (rect.left() < available.left())
        rect.moveLeft(available.left());
    if (rect.top() < available.top())
        rect.moveTop(available.top());
    return rect;
}

} // namespace quelt
