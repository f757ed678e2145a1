#pragma once

#include <QString>
#include <QStringList>

namespace quelt::exchange {

// A small text file (an export set), read as lines: UTF-8 when it is valid UTF-8 (a byte-order mark
// dropped), otherwise in the legacy code page.
class LegacyTextFile
{
public:
    // The lines of a text: CR LF, LF or CR end a line; the end of the last one is optional.
    static QStringList splitLines(const QString &text);
    // The file's lines. Throws ExchangeError naming `what` ("export set") when it cannot be read.
    static QStringList readLines(const QString &path, const QString &what);
};

} // namespace quelt::exchange
