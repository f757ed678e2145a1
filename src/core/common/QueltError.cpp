/*
 * Keeps the message as a QString and gives std::runtime_error its UTF-8 text.
 */
#include "QueltError.h"

namespace quelt {

QueltError::QueltError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

} // namespace quelt
