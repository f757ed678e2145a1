#pragma once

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

    // Replaces how failures are shown (tests record them); an empty presenter restores the default.
    static void setPresenter(Presenter presenter);
};

} // namespace quelt
