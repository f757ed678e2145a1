/*
 * Runs the start-up password gate inside its constructor. It locks the main window, then shows the
 * prompt through the runner or exec, and unlocks the window only after a correct password and a
 * successful connection.
 */
#include "TfrmLastInList.h"

#include "TfrmEnterPassword.h"
#include "TfrmMain.h"
#include "queltool/core/TdmADOQuelt.h"

namespace quelt::tool {

TfrmLastInList::TfrmLastInList(TfrmMain &frmMain, TdmADOQuelt &dm, const AdminPassword &adminPassword,
                               MessageSink &messages, const PromptRunner &showPrompt)
{
    setObjectName(QStringLiteral("frmLastInList"));
    TfrmEnterPassword frmEnterPassword(adminPassword, messages);
    // Locked before the prompt runs, so cancelling leaves the window locked.
    frmMain.setLocked(true);
    const int result = showPrompt ? showPrompt(frmEnterPassword) : frmEnterPassword.exec();
    if (result != QDialog::Accepted)
        return;
    m_passed = true;
    // passed() is already true here, even if the connection fails and the window stays locked.
    if (dm.ConnectDatabase())
        frmMain.setLocked(false);
}

} // namespace quelt::tool
