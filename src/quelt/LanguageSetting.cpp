#include "LanguageSetting.h"

#include "core/settings/MachineSettings.h"

namespace quelt {

namespace {

const QString ValueName = QStringLiteral("Language");

bool holdsValue(const MachineSettings &store)
{
    return store.readInteger(ValueName).has_value() || store.readString(ValueName).has_value();
}

} // namespace

int LanguageSetting::read()
{
    // First make sure the key and its value exist, so that the administrator tool and a later
    // start find them. A value that cannot be written is no error: the read below gives 0.
    if (auto store = MachineSettings::open(true)) {
        if (!holdsValue(*store))
            store->writeInteger(ValueName, 0);
    }

    int language = 0;
    if (auto store = MachineSettings::open(false)) {
        if (const std::optional<int> value = store->readInteger(ValueName))
            language = *value;
    }
    if (language < 0 || language > MaxLanguage)
        language = 0;
    return language;
}

} // namespace quelt
