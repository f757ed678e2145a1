#pragma once

#include <QString>

namespace quelt {

// A key typed by hand (account code, serial number) as the decoder keeps the keys it reads from
// meter reports: characters at or below the blank trimmed from both ends, so that " B1 " typed and
// "B1" decoded are one account.
inline QString typedKey(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace quelt
