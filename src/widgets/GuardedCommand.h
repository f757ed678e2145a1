#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QString>

#include <functional>

namespace quelt {

// Runs a command's body and shows a failure that no rule inside it caught with the failure's
// own message, as a last-resort handler: Qt cannot carry exceptions through its event loop.
class GuardedCommand
{
public:
    using Presenter = std::function<void(const QString &message)>;

    // Returns false when the body failed.
    static bool run(const std::function<void()> &body);

    // Runs the body guarded each time the menu command is chosen or the button clicked, for as
    // long as the context lives.
    static void onTriggered(QAction *command, QObject *context, std::function<void()> body);
    static void onClicked(QAbstractButton *button, QObject *context, std::function<void()> body);

    // The same for a window's handler.
    template<typename Window>
    static void onTriggered(QAction *command, Window *window, void (Window::*handler)())
    {
        onTriggered(command, window, std::function<void()>([window, handler] { (window->*handler)(); }));
    }
    template<typename Window>
    static void onClicked(QAbstractButton *button, Window *window, void (Window::*handler)())
    {
        onClicked(button, window, std::function<void()>([window, handler] { (window->*handler)(); }));
    }

    // Replaces how failures are shown (tests record them); an empty presenter restores the default.
    static void setPresenter(Presenter presenter);
};

} // namespace quelt
