#pragma once

#include "AdminPassword.h"

#include <QString>

#include <functional>
#include <optional>

namespace quelt {
class MachineSettings;
}

namespace quelt::tool {

// Turns a stored value in the library's scrambled form back into the password; nothing when the
// library cannot.
using Unscrambler = std::function<std::optional<QString>(const QString &scrambled)>;

// What the tool reads before any window exists.
struct StartupValues
{
    int language = 0;
    AdminPassword adminPassword;
};

// The start-up read. `key` is the installation's machine settings key, opened without creating it
// (nullptr when it does not open); nothing is written.
// - "Language": absent, unreadable or outside 0..42 gives 0.
// - "OperatingMode": the hashed form is taken as it is; any other non-empty text is the library's
//   scrambled form and is unscrambled. A value that is absent, empty, not text, or cannot be read
//   (a damaged hash, a scrambled text of the wrong shape, or one that does not unscramble to a
//   password of 5 to 20 letters and digits) counts as absent: the initial password applies.
StartupValues readStartupValues(const MachineSettings *key, const AdminPassword &initialPassword,
                                const Unscrambler &unscramble);

// The scrambled form of a stored password, as the library reads it back; nothing when the text
// cannot be one or does not unscramble to a password.
std::optional<QString> readLegacyPassword(const QString &stored, const Unscrambler &unscramble);

} // namespace quelt::tool
