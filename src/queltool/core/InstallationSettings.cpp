/*
 * Reads the initial administrator password from the ini file beside the tool, in either the hashed
 * form or plain text.
 */
#include "InstallationSettings.h"

#include "core/settings/IniFile.h"

namespace quelt::tool {

AdminPassword InstallationSettings::initialPassword(const QString &toolFolder)
{
    const auto ini = IniFile::load(toolFolder + QLatin1String(FileName));
    const QString section = QLatin1String(Section);
    const QString key = QLatin1String(InitialPasswordKey);
    // A missing file or key gives the default AdminPassword, which accepts no entry.
    if (!ini || !ini->contains(section, key))
        return {};
    const QString value = ini->value(section, key);
    if (PasswordHash::hasMarker(value)) {
        const auto hash = PasswordHash::parse(value);
        // A marked value that does not parse also gives nothing, so damaged hash text is never
        // taken as a plain password.
        return hash ? AdminPassword::hashed(*hash, AdminPassword::Source::Initial) : AdminPassword();
    }
    // The password prompt upper-cases what is typed: compare with the setting upper-cased too.
    return AdminPassword::plain(value.toUpper(), AdminPassword::Source::Initial);
}

} // namespace quelt::tool
