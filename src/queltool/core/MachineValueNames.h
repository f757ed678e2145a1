#pragma once

#include <QString>

namespace quelt::tool {

// Names of the values the tool reads from the installation's machine settings key.
inline QString languageValueName()
{
    return QStringLiteral("Language");
}
// The stored administrator password (the hashed form; older installations hold the scrambled form).
inline QString operatingModeValueName()
{
    return QStringLiteral("OperatingMode");
}

} // namespace quelt::tool
