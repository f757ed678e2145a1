#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quelt {

// The installation's machine-wide settings: the registry key of the maker
// ("Software\Norvane Data Ltd" + "\Quelt" under HKEY_LOCAL_MACHINE) on Windows; elsewhere an INI
// file whose path comes from QUELT_MACHINE_SETTINGS (default /etc/quelt/machine.conf), section [Quelt].
// Both programs read "Language"; the administrator tool also reads and writes "OperatingMode".
class MachineSettings
{
public:
    virtual ~MachineSettings() = default;

    // Opens the key. Without create, a missing key is not opened (nullptr). With create, the key is
    // made when missing; nullptr when that fails.
    static std::unique_ptr<MachineSettings> open(bool create);
    // The file that stands in for the key on platforms without a registry.
    static QString storePath();

    // A value of the key; nothing when absent or not of the asked kind (a failed read).
    virtual std::optional<int> readInteger(const QString &name) const = 0;
    virtual std::optional<QString> readString(const QString &name) const = 0;
    // Writes a value; false when it could not be stored.
    virtual bool writeInteger(const QString &name, int value) = 0;
    virtual bool writeString(const QString &name, const QString &value) = 0;
};

} // namespace quelt
