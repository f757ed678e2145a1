#pragma once

#include <QString>

namespace quelt {

// Text from outside (an attachment's name, a device's serial number) made usable as one file name
// on Linux and Windows alike: control characters, both path separators, ":" and the other
// characters Windows reserves (* ? " < > |) become "_"; so do a run of dots (".."), a leading dot
// and a trailing dot or blank; a Windows device name (CON, PRN, AUX, NUL, COM1, LPT1, ...; also
// with an extension, "CON.R01") gets a leading "_"; an over-long name is shortened to 255 bytes of
// UTF-8, keeping its extension. Text that leaves nothing gives the fallback.
// The result never names a folder of its own ("." or ".."), never holds a separator and never
// starts with a dot.
QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("_"));

// The last component of a path written with either separator ("../../x.R01" -> "x.R01",
// "C:\\dir\\y.R01" -> "y.R01"), made safe as above.
QString safeLastPathComponent(const QString &path, const QString &fallback = QStringLiteral("_"));

// The path of fileName inside folder, or an empty text when fileName is not a safe single name
// (as safeFileName returns it) or the joined path would not lie directly inside folder.
QString joinInsideFolder(const QString &folder, const QString &fileName);

} // namespace quelt
