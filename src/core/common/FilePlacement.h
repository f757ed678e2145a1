#pragma once

#include <QByteArray>
#include <QString>

namespace quelt {

// "<stem>_<n><.ext>": the n-th name (n from 2) of a file whose first choice was `name`; the
// extension is what follows the last dot, and a name without one gets none.
QString numberedFileName(const QString &name, int n);

// Where placeFile() left the bytes, or why it could not.
struct PlacedFile
{
    QString name; // the name used: `name` or a numbered one; empty on failure
    QString error; // the failure's text; empty on success
};

// Keeps bytes in folder under `name` (a single safe file name, see SafeFileName.h) without ever
// replacing a file that holds other bytes: a name taken by a different file, or by anything but a
// plain file (a link, a folder), passes to the next numbered name. A plain file that already holds
// exactly these bytes is the copy, and its name is returned. The bytes are written beside and
// given their name only when whole, so no name ever shows part of them.
PlacedFile placeFile(const QString &folder, const QString &name, const QByteArray &bytes);

} // namespace quelt
