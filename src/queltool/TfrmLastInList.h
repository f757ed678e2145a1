#pragma once

#include <QObject>

#include <functional>

namespace quelt {
class MessageSink;
}

namespace quelt::tool {

class AdminPassword;
class TdmADOQuelt;
class TfrmEnterPassword;
class TfrmMain;

// The last form the tool creates (frmLastInList), never shown: creating it runs the password gate.
// The main window stays locked until the prompt closes with the right password; then the data
// module connects and the window is unlocked. Any other close leaves it locked for the whole run.
class TfrmLastInList : public QObject
{
    Q_OBJECT

public:
    // Shows the prompt modally; tests pass `showPrompt` to answer it instead of a user.
    using PromptRunner = std::function<int(TfrmEnterPassword &prompt)>;

    TfrmLastInList(TfrmMain &frmMain, TdmADOQuelt &dm, const AdminPassword &adminPassword, MessageSink &messages,
                   const PromptRunner &showPrompt = {});

    bool passed() const { return m_passed; }

private:
    bool m_passed = false;
};

} // namespace quelt::tool
