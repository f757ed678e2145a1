#pragma once

#include <QString>

#include <exception>

namespace quelt {

// The message of a caught exception as shown or logged: our errors carry UTF-8 in what().
inline QString exceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace quelt
