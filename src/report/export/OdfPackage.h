#pragma once

// An OpenDocument package: the `mimetype` entry first and stored, then content.xml, styles.xml
// and META-INF/manifest.xml naming them. content.xml is taken a piece at a time while it is
// compressed, so it is never held whole.

#include "ZipPackage.h"

#include <QByteArray>
#include <QString>

namespace quelt {
class CheckedFile;
}

namespace quelt::report {

struct OdfPackage
{
    QString mimeType; // "application/vnd.oasis.opendocument.spreadsheet"
    ZipPackage::Producer content;
    QByteArray styles;

    // Writes the package to the export's temporary file; failures throw ExportError.
    void write(CheckedFile &file) const;
    QByteArray manifest() const;
};

} // namespace quelt::report
