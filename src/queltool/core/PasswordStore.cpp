/*
 * Writes a new administrator password to the machine settings key as a freshly salted hash,
 * reporting a missing key or a failed write.
 */
#include "PasswordStore.h"

#include "MachineValueNames.h"
#include "PasswordHash.h"
#include "core/settings/MachineSettings.h"

namespace quelt::tool {

PasswordStore::Result PasswordStore::store(const QString &password)
{
    const std::unique_ptr<MachineSettings> key = MachineSettings::open(false);
    if (!key)
        return Result::KeyMissing;
    // Upper-cased before hashing, so "abc12" and "ABC12" store the same password.
    const QString stored = PasswordHash::create(password.toUpper()).toString();
    return key->writeString(operatingModeValueName(), stored) ? Result::Stored : Result::WriteFailed;
}

} // namespace quelt::tool
