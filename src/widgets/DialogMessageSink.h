#pragma once

#include "core/common/MessageSink.h"

namespace quelt {

// Shows core messages in the localized message dialog, in the installation's language.
class DialogMessageSink : public MessageSink
{
public:
    int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override;
    static DialogMessageSink &instance();
};

} // namespace quelt
