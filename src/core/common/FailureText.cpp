/*
 * Builds the text of a failure box: failureText makes "<module>.<operation>." and leaves "Error in
 * ", the line break and the detail to failureTextAt.
 */
#include "FailureText.h"

namespace quelt {

QString failureText(const QString &module, const QString &operation, const QString &detail)
{
    return failureTextAt(module + QLatin1Char('.') + operation + QLatin1Char('.'), detail);
}

QString failureTextAt(const QString &place, const QString &detail)
{
    return QStringLiteral("Error in ") + place + QLatin1Char('\n') + detail;
}

} // namespace quelt
