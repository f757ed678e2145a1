#pragma once

#include <QString>
#include <QStringList>

namespace quelt::exchange {

// A text file in the legacy code page (export sets, alias files), read as lines.
class LegacyTextFile
{
public:
    // The lines of a text: CR LF, LF or CR end a line; the end of the last one is optional.
    static QStringList splitLines(const QString &text);
    // The file's lines. Throws ExchangeError naming `what` ("export set") when it cannot be read.
    static QStringList readLines(const QString &path, const QString &what);
};

} // namespace quelt::exchange
