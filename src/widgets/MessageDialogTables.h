#pragma once

#include "core/common/MessageTypes.h"

#include <QString>

namespace quelt {

// The dialog's own title and button texts for the languages 0 to 4 (English, German, French,
// Spanish, Italian); any other language number reads English.
class MessageDialogTables
{
public:
    static int tableLanguage(int language);
    static QString title(MsgDlgType type, int language);
    static QString buttonCaption(ButtonKind kind, int language);
    static QString buttonName(ButtonKind kind);
    static int buttonResult(ButtonKind kind);

    // The administrator tool titles French notices "L'information"; the main program "Information".
    static void setAdministratorToolTitles(bool on);
};

} // namespace quelt
