/*
 * Puts the code page named in the machine settings in force.
 */
#include "CodePageSetting.h"

#include "MachineSettings.h"
#include "core/common/LegacyCodePage.h"

namespace quelt {

QString CodePageSetting::apply(const MachineSettings *key)
{
    const std::optional<QString> name = key ? key->readString(QLatin1String(ValueName)) : std::nullopt;
    // A missing key, a missing value or a blank name changes nothing and returns empty; only a
    // name setCurrent refuses leads to the default below.
    if (!name || name->trimmed().isEmpty() || LegacyCodePage::setCurrent(*name))
        return {};
    LegacyCodePage::setCurrent(QLatin1String(LegacyCodePage::DefaultName));
    return QStringLiteral("The code page \"%1\" of the machine setting %2 is unknown; %3 is used.")
        .arg(*name, QLatin1String(ValueName), QLatin1String(LegacyCodePage::DefaultName));
}

} // namespace quelt
