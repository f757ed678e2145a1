#pragma once

#include <QString>

#include <stdexcept>

namespace quelt::exchange {

// A failed export or import step: a set file that cannot be read or written, a name that is not
// a column of its source, an output file that cannot be written. what() is the text shown to the
// user (UTF-8).
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace quelt::exchange
