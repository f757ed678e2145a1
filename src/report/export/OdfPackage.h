#pragma once

// An OpenDocument package zipped with libzip: the `mimetype` entry first and stored, then
// content.xml, styles.xml and META-INF/manifest.xml naming them. content.xml is taken a part at a
// time while it is compressed, so it is never held whole.

#include <QByteArray>
#include <QString>

#include <functional>

namespace quelt::report {

class ExportFile;
class MarkupBuffer;

struct OdfPackage
{
    QString mimeType; // "application/vnd.oasis.opendocument.spreadsheet"
    // Appends the next part of content.xml; false once all of it was written.
    std::function<bool(MarkupBuffer &)> content;
    QByteArray styles;

    // Writes the package to the export's temporary file; failures throw ExportError.
    void write(ExportFile &file) const;
    QByteArray manifest() const;
};

} // namespace quelt::report
