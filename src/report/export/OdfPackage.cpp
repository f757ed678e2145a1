#include "OdfPackage.h"

#include "ExportFile.h"

#include <QFile>

#include <zip.h>

namespace quelt::report {

QByteArray OdfPackage::manifest() const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                          "manifest:version=\"1.2\">\n"
                          " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n"
                          " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
                          " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
                          "</manifest:manifest>\n")
        .arg(mimeType)
        .toUtf8();
}

void OdfPackage::write(ExportFile &file) const
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(file.temporaryPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        file.fail(text);
    }
    const QByteArray mime = mimeType.toLatin1();
    const QByteArray manifestXml = manifest();
    const struct
    {
        const char *name;
        const QByteArray &data;
    } entries[] = {{"mimetype", mime}, {"content.xml", content}, {"styles.xml", styles}, {"META-INF/manifest.xml", manifestXml}};
    auto failed = [&] {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        file.fail(text);
    };
    for (const auto &entry : entries) {
        // The buffers outlive zip_close, which reads them.
        zip_source_t *source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!source)
            failed();
        const zip_int64_t index = zip_file_add(archive, entry.name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failed();
        }
        if (entry.data.constData() == mime.constData() && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            failed();
    }
    if (zip_close(archive) != 0)
        failed();
}

} // namespace quelt::report
