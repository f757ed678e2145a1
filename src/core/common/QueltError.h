#pragma once

#include <QString>

#include <stdexcept>

namespace quelt {

// The base of the program's own errors: a message for the user, which what() gives as UTF-8 to
// whoever catches a std::exception. Each layer derives its typed errors from it (db::DbError,
// mail::MailError, exchange::ExchangeError, meter::MeterError, ...), adding only what it carries
// beside the message.
class QueltError : public std::runtime_error
{
public:
    explicit QueltError(const QString &message);

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace quelt
