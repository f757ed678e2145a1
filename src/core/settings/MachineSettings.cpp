/*
 * Opens the machine-wide settings store behind the MachineSettings interface: the registry through
 * QSettings on Windows unless QUELT_MACHINE_SETTINGS is set, otherwise an INI file whose values
 * live in section [Quelt]. open() makes sure the store exists, creating it only when asked, and
 * returns the matching implementation; callers then read and write named values through it.
 */
#include "MachineSettings.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace quelt {

namespace {

const QString SectionName = QStringLiteral("Quelt");

// The INI file that stands in for the registry key. Each operation reads the file anew, so that
// a value written by another program is seen, and each write stores the whole file atomically.
class FileMachineSettings : public MachineSettings
{
public:
    explicit FileMachineSettings(QString path)
        : m_path(std::move(path))
    {
    }

    // The file holds text only, so an integer is whatever toInt accepts: "12" gives 12, while
    // "12x" or an empty value gives nothing.
    std::optional<int> readInteger(const QString &name) const override
    {
        const std::optional<QString> text = readString(name);
        if (!text)
            return std::nullopt;
        bool ok = false;
        const int value = text->toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }

    std::optional<QString> readString(const QString &name) const override
    {
        const auto ini = IniFile::load(m_path);
        if (!ini || !ini->contains(SectionName, name))
            return std::nullopt;
        // rawValue keeps any quotes, so a value comes back exactly as writeString stored it.
        return ini->rawValue(SectionName, name);
    }

    bool writeInteger(const QString &name, int value) override { return writeString(name, QString::number(value)); }

    bool writeString(const QString &name, const QString &value) override
    {
        // A line break would end the value early and start a line of its own.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            return false;
        if (!QFileInfo::exists(m_path))
            return false; // the key was removed meanwhile: a write never creates it
        auto ini = IniFile::load(m_path);
        if (!ini)
            return false;
        ini->setValue(SectionName, name, value);
        // Reading the file just before the write keeps values other programs wrote since, and
        // setValue adds the [Quelt] section if the file has lost it.
        return ini->save(m_path);
    }

private:
    QString m_path;
};

#ifdef Q_OS_WIN
const QString RegistryParent = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Norvane Data Ltd");

class RegistryMachineSettings : public MachineSettings
{
public:
    RegistryMachineSettings()
        : m_settings(RegistryParent + QStringLiteral("\\Quelt"), QSettings::NativeFormat)
    {
    }

    std::optional<int> readInteger(const QString &name) const override
    {
        if (!m_settings.contains(name))
            return std::nullopt;
        const QVariant v = m_settings.value(name);
        // Only integer-typed registry values count; a string value holding digits reads as
        // nothing.
        if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::UInt && v.typeId() != QMetaType::LongLong)
            return std::nullopt;
        return v.toInt();
    }

    std::optional<QString> readString(const QString &name) const override
    {
        if (!m_settings.contains(name))
            return std::nullopt;
        const QVariant v = m_settings.value(name);
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v.toString();
    }

    bool writeInteger(const QString &name, int value) override
    {
        // sync() pushes the value out at once, so status() tells whether the store accepted it.
        m_settings.setValue(name, value);
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }

    bool writeString(const QString &name, const QString &value) override
    {
        m_settings.setValue(name, value);
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }

private:
    mutable QSettings m_settings;
};
#endif

} // namespace

QString MachineSettings::storePath()
{
    const QString fromEnv = qEnvironmentVariable("QUELT_MACHINE_SETTINGS");
    // An unset or empty variable gives the default path.
    return fromEnv.isEmpty() ? QStringLiteral("/etc/quelt/machine.conf") : fromEnv;
}

std::unique_ptr<MachineSettings> MachineSettings::open(bool create)
{
#ifdef Q_OS_WIN
    // Setting QUELT_MACHINE_SETTINGS makes Windows use the file store as well.
    if (qEnvironmentVariable("QUELT_MACHINE_SETTINGS").isEmpty()) {
        QSettings parent(RegistryParent, QSettings::NativeFormat);
        // The key counts as present when its parent lists a subkey Quelt, in any letter case.
        const bool exists = parent.childGroups().contains(QStringLiteral("Quelt"), Qt::CaseInsensitive);
        if (!exists) {
            if (!create)
                return nullptr;
            QSettings key(RegistryParent + QStringLiteral("\\Quelt"), QSettings::NativeFormat);
            // A key is made by writing into it; the placeholder value goes again at once.
            key.setValue(QStringLiteral("QueltKeyCreated"), 1);
            key.remove(QStringLiteral("QueltKeyCreated"));
            key.sync();
            if (key.status() != QSettings::NoError)
                return nullptr;
        }
        return std::make_unique<RegistryMachineSettings>();
    }
#endif
    const QString path = storePath();
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!create)
            return nullptr;
        // The file's folders are made first; the new file holds only an empty [Quelt] section, so
        // later writes find their section.
        if (!QDir().mkpath(info.absolutePath()))
            return nullptr;
        IniFile empty;
        empty.addSection(SectionName);
        if (!empty.save(path))
            return nullptr;
    } else if (!info.isFile() || !info.isReadable()) {
        return nullptr;
    }
    return std::make_unique<FileMachineSettings>(path);
}

} // namespace quelt
