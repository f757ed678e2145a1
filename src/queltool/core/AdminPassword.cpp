#include "AdminPassword.h"

namespace quelt::tool {

AdminPassword AdminPassword::plain(const QString &password, Source source)
{
    AdminPassword p;
    p.m_source = source;
    p.m_plain = password;
    return p;
}

AdminPassword AdminPassword::hashed(const PasswordHash &hash, Source source)
{
    AdminPassword p;
    p.m_source = source;
    p.m_hash = hash;
    return p;
}

bool AdminPassword::accepts(const QString &entry) const
{
    if (m_source == Source::NotSet)
        return false;
    if (m_hash)
        return m_hash->matches(entry);
    // Compared without an early exit, so the time taken does not tell how much of it was right.
    if (entry.size() != m_plain.size())
        return false;
    ushort diff = 0;
    for (qsizetype i = 0; i < entry.size(); ++i)
        diff |= entry[i].unicode() ^ m_plain[i].unicode();
    return diff == 0;
}

} // namespace quelt::tool
