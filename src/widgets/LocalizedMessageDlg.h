#pragma once

#include "MessageDialogTables.h"

#include <QString>

namespace quelt {

class TMessageForm;

// Shows a localized message dialog centred on the screen and returns its modal result.
int LocalizedMessageDlg(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int helpCtx, int language);

// The same at a position: X and Y place the left and top edges when they are not negative;
// when both are negative the dialog is centred on the screen.
int LocalizedMessageDlgPos(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int helpCtx, int x, int y,
                           const QString &helpFileName, int language);

// Builds the dialog without showing it; the caller owns it.
TMessageForm *CreateLocalizedMessageDialog(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int language);

} // namespace quelt
