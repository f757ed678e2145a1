#pragma once

// An OpenDocument package: the `mimetype` entry first and stored, then content.xml, styles.xml
// and META-INF/manifest.xml naming them. content.xml is taken a piece at a time while it is
// compressed, so it is never held whole.

#include "ZipPackage.h"

#include <QByteArray>
#include <QString>

namespace quelt::report {

class ExportFile;

struct OdfPackage
{
    QString mimeType; // "application/vnd.oasis.opendocument.spreadsheet"
    ZipPackage::Producer content;
    QByteArray styles;

    // Writes the package to the export's temporary file; failures throw ExportError.
    void write(ExportFile &file) const;
    QByteArray manifest() const;
};

} // namespace quelt::report
