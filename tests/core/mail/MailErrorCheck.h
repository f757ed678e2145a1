#pragma once

#include "core/mail/MailError.h"

#include <functional>

namespace quelt::mail::test {

// The MailError an action throws, or one of kind -1 when it throws none.
inline MailError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const MailError &e) {
        return e;
    }
    return MailError(MailErrorKind(-1), QStringLiteral("no error"));
}

inline MailErrorKind kindOf(const std::function<void()> &action)
{
    return errorOf(action).kind();
}

} // namespace quelt::mail::test
