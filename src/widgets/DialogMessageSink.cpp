/*
 * Sends core messages to the localized message dialog in the text catalogue's current language,
 * through one shared sink instance.
 */
#include "DialogMessageSink.h"

#include "LocalizedMessageDlg.h"
#include "core/texts/TextCatalogue.h"

namespace quelt {

int DialogMessageSink::message(const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    // Help context 0 is passed, so the dialog carries no help topic.
    return LocalizedMessageDlg(text, type, buttons, 0, TextCatalogue::instance().language());
}

DialogMessageSink &DialogMessageSink::instance()
{
    static DialogMessageSink sink;
    return sink;
}

} // namespace quelt
