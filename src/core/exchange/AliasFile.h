#pragma once

#include "AliasList.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace quelt::exchange {

// An alias file read for an import, in two passes that each stream it, so that its size does not
// decide the memory taken:
//   1. a check of the whole file before anything is written: a file over MaxBytes is refused, and
//      so is a line holding a NUL character (named by its number); the file is UTF-8 when all of
//      it is valid UTF-8 (a byte-order mark allowed), otherwise in the legacy code page;
//   2. its lines, decoded so, into an AliasList that keeps the codes asked for.
class AliasFile
{
public:
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    // Throws ExchangeError with the message to show.
    static AliasList read(const QString &path, const QStringList &accountCodes);
    // The same from an open, seekable device.
    static AliasList read(QIODevice &device, const QStringList &accountCodes);

private:
    // The first pass: whether the file is UTF-8. Throws ExchangeError.
    static bool check(QIODevice &device);
};

} // namespace quelt::exchange
