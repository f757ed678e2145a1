#pragma once

#include <QString>

#include <optional>

namespace quelt::tool {

// Unscrambles a stored password of the older scrambled form through the vtl_utility library
// (`_StdDecrypt@4` where the platform has it, `Decrypt` elsewhere). Nothing when the library
// gives no result.
std::optional<QString> libraryUnscramble(const QString &scrambled);

} // namespace quelt::tool
