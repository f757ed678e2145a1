/*
 * Reads the language and the stored administrator password at start-up, starting from the initial
 * password given by the installation settings. A stored value with the hash marker is parsed as a
 * hash. Any other non-empty value is checked for the scrambled form's shape and then unscrambled
 * through the given function. A value that fails either path leaves the initial password in place.
 */
#include "StartupRead.h"

#include "MachineValueNames.h"
#include "PasswordRules.h"
#include "core/settings/MachineSettings.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::tool {

namespace {

bool isScrambledCharacter(QChar c)
{
    return c.unicode() >= 33 && c.unicode() <= 126;
}

} // namespace

std::optional<QString> readLegacyPassword(const QString &stored, const Unscrambler &unscramble)
{
    // Two printable characters for every character of a password of 5 to 20 characters.
    const qsizetype n = stored.size();
    // Only an even length of 10 to 40 passes: 12 characters stand for a 6-character password,
    // while 11 or 42 are refused before the unscrambler is called.
    if (n % 2 != 0 || n < 2 * PasswordRules::MinPasswordLength || n > 2 * PasswordRules::MaxPasswordLength)
        return std::nullopt;
    for (QChar c : stored)
        if (!isScrambledCharacter(c))
            return std::nullopt;
    if (!unscramble)
        return std::nullopt;
    const std::optional<QString> password = unscramble(stored);
    // The result must be exactly half the stored length and hold only letters and digits, or it is
    // not taken as a password.
    if (!password || password->size() * 2 != n || !PasswordRules::hasOnlyPasswordCharacters(*password))
        return std::nullopt;
    return password;
}

StartupValues readStartupValues(const MachineSettings *key, const AdminPassword &initialPassword,
                                const Unscrambler &unscramble)
{
    StartupValues values;
    values.adminPassword = initialPassword;
    if (!key)
        return values;

    const std::optional<int> language = key->readInteger(languageValueName());
    // A number outside 0 to TextCatalogue::MaxLanguage is ignored and the default language stays.
    if (language && *language >= 0 && *language <= TextCatalogue::MaxLanguage)
        values.language = *language;

    const std::optional<QString> stored = key->readString(operatingModeValueName());
    if (!stored || stored->isEmpty())
        return values;
    if (PasswordHash::hasMarker(*stored)) {
        if (const auto hash = PasswordHash::parse(*stored))
            values.adminPassword = AdminPassword::hashed(*hash, AdminPassword::Source::StoredHash);
        return values;
    }
    if (const auto legacy = readLegacyPassword(*stored, unscramble))
        values.adminPassword = AdminPassword::plain(*legacy, AdminPassword::Source::StoredLegacy);
    return values;
}

} // namespace quelt::tool
