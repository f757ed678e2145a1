#pragma once

#include "PasswordHash.h"

#include <QString>

#include <optional>

namespace quelt::tool {

// The password that the password prompt compares its entry with, set once at start.
class AdminPassword
{
public:
    // Where the password came from (shown in no window; tests and the start-up read use it).
    enum class Source {
        StoredHash, // "OperatingMode" in the hashed form
        StoredLegacy, // "OperatingMode" in the library's scrambled form
        Initial, // the installation's initial administrator password
        NotSet, // no usable stored password and no initial password: nothing opens the gate
    };

    // Nothing opens the gate.
    AdminPassword() = default;
    static AdminPassword plain(const QString &password, Source source);
    static AdminPassword hashed(const PasswordHash &hash, Source source);

    // Whether the entry is the password: the whole entry, case-sensitively.
    bool accepts(const QString &entry) const;
    Source source() const { return m_source; }

private:
    Source m_source = Source::NotSet;
    QString m_plain;
    std::optional<PasswordHash> m_hash;
};

} // namespace quelt::tool
