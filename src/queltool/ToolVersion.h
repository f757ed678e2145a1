#pragma once

#include <QString>

namespace quelt::tool {

// The tool's version for its title: "major.minor.patch" and the build number, given by the build.
inline QString versionText()
{
#ifdef QUELTOOL_VERSION
    return QStringLiteral(QUELTOOL_VERSION);
#else
    return {};
#endif
}

inline QString buildText()
{
#ifdef QUELTOOL_BUILD
    return QStringLiteral(QUELTOOL_BUILD);
#else
    return {};
#endif
}

} // namespace quelt::tool
