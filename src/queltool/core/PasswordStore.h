#pragma once

#include <QString>

namespace quelt::tool {

// Stores a new administrator password in "OperatingMode" of the installation's machine settings
// key, as a salted hash of the upper-cased password. The key is opened without creating it.
class PasswordStore
{
public:
    enum class Result {
        Stored,
        KeyMissing, // the key does not exist (or cannot be opened): nothing stored, nothing created
        WriteFailed, // the key opened but the value could not be written
    };

    static Result store(const QString &password);
};

} // namespace quelt::tool
