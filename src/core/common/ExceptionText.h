#pragma once

#include "QueltError.h"

#include <QString>

#include <exception>

namespace quelt {

// The message of a caught exception as shown or logged: our own errors' message, any other's
// what() read as UTF-8.
inline QString exceptionText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const QueltError *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace quelt
