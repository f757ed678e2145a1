#include "LibraryUnscrambler.h"

#include "vtl_utility/vtl_utility.h"

namespace quelt::tool {

std::optional<QString> libraryUnscramble(const QString &scrambled)
{
    const QByteArray text = scrambled.toLatin1();
#ifdef VTL_UTILITY_HAS_STDCALL_TWINS
    const char *block = StdDecrypt(text.constData());
#else
    const char *block = Decrypt(text.constData());
#endif
    if (!block)
        return std::nullopt;
    // The block belongs to the library's heap and is never released: copy the text at once.
    return QString::fromLatin1(block);
}

} // namespace quelt::tool
