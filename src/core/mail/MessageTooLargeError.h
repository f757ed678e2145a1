#pragma once

#include "MailError.h"

namespace quelt::mail {

// A message with a line longer than the transport reads whole, or larger as a whole than a message
// may be: its answer was read to the end and dropped, so the session goes on without it, and it
// stays on the server. Kind TooLarge.
class MessageTooLargeError : public MailError
{
public:
    MessageTooLargeError(int number, qint64 listedSize, const QString &message)
        : MailError(MailErrorKind::TooLarge, message)
        , m_number(number)
        , m_listedSize(listedSize)
    {
    }

    // The message's number in the session.
    int number() const { return m_number; }
    // Its size as the server lists it; -1 when the server did not say.
    qint64 listedSize() const { return m_listedSize; }

private:
    int m_number;
    qint64 m_listedSize;
};

} // namespace quelt::mail
