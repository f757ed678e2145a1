/*
 * Builds a main window's caption by joining the title, database kind, version and build around the
 * catalogue's text 83.
 */
#include "WindowCaption.h"

#include "core/texts/TextCatalogue.h"

namespace quelt {

QString windowCaption(const QString &title, const QString &databaseKind, const QString &versionText,
                      const QString &buildText)
{
    return title + QStringLiteral(" - [ ") + databaseKind + QStringLiteral(" ] - V") + versionText
        + QStringLiteral(" (") + tx(83) + QLatin1Char(' ') + buildText + QLatin1Char(')');
}

} // namespace quelt
