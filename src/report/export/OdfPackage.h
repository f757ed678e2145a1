#pragma once

// An OpenDocument package zipped with libzip: the `mimetype` entry first and stored, then
// content.xml, styles.xml and META-INF/manifest.xml naming them.

#include <QByteArray>
#include <QString>

namespace quelt::report {

class ExportFile;

struct OdfPackage
{
    QString mimeType; // "application/vnd.oasis.opendocument.spreadsheet"
    QByteArray content;
    QByteArray styles;

    // Writes the package to the export's temporary file; failures throw ExportError.
    void write(ExportFile &file) const;
    QByteArray manifest() const;
};

} // namespace quelt::report
