/*
 * Assembles an OpenDocument zip: mimetype first and uncompressed, content.xml streamed from its
 * producer, styles.xml and the manifest deflated. manifest puts the package's media type into a
 * fixed manifest listing the two XML entries.
 */
#include "OdfPackage.h"

#include "ZipPackage.h"

namespace quelt::report {

QByteArray OdfPackage::manifest() const
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
               "manifest:version=\"1.2\">\n"
               " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n"
               " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
               " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
               "</manifest:manifest>\n")
        .arg(mimeType)
        .toUtf8();
}

void OdfPackage::write(CheckedFile &file) const
{
    ZipPackage zip;
    // Added first and stored, so the media type sits uncompressed at the start of the archive.
    zip.addStored("mimetype", mimeType.toLatin1());
    zip.addStream("content.xml", content);
    zip.addDeflated("styles.xml", styles);
    zip.addDeflated("META-INF/manifest.xml", manifest());
    zip.write(file);
}

} // namespace quelt::report
