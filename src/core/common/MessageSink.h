#pragma once

#include "MessageTypes.h"

#include <QString>

namespace quelt {

// Where core operations show their messages and ask their questions. The programs show them
// in the localized message dialog; tests record them and give scripted answers.
class MessageSink
{
public:
    virtual ~MessageSink() = default;

    // Shows the text and returns the modal result of the button chosen.
    virtual int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) = 0;

    void error(const QString &text) { message(text, MsgDlgType::mtError, mbOK); }
    void information(const QString &text) { message(text, MsgDlgType::mtInformation, mbOK); }
    bool confirm(const QString &text) { return message(text, MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes; }
};

} // namespace quelt
