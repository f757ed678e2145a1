#include "OdfPackage.h"

#include "ExportFile.h"
#include "MarkupBuffer.h"

#include <QFile>

#include <zip.h>

#include <cstring>

namespace quelt::report {

namespace {

// The mimetype stays stored, where readers look for it; the rest is deflated at a low level, much
// quicker than the default and still making markup small.
constexpr zip_uint32_t DeflateLevel = 1;

// How much of a streamed entry is written ahead of the reads.
constexpr qsizetype StreamChunk = 64 * 1024;

// An entry whose bytes are made while libzip reads them.
struct Stream
{
    const std::function<bool(MarkupBuffer &)> &produce;
    MarkupBuffer buffer;
    qsizetype offset = 0;
    bool more = true;
    zip_error_t error;

    zip_int64_t read(void *data, zip_uint64_t length)
    {
        if (offset == buffer.size()) {
            buffer.clear();
            offset = 0;
            while (more && buffer.size() < StreamChunk)
                more = produce(buffer);
        }
        const qsizetype n = std::min(qsizetype(length), buffer.size() - offset);
        std::memcpy(data, buffer.bytes().data() + offset, size_t(n));
        offset += n;
        return n;
    }

    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        Stream &stream = *static_cast<Stream *>(self);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return 0;
        case ZIP_SOURCE_READ:
            try {
                return stream.read(data, length);
            } catch (const std::bad_alloc &) {
                zip_error_set(&stream.error, ZIP_ER_MEMORY, 0);
                return -1;
            }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: // nothing is known before it was read
            zip_stat_init(static_cast<zip_stat_t *>(data));
            return sizeof(zip_stat_t);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&stream.error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&stream.error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

} // namespace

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
    // Lives until zip_close, which reads it.
    Stream stream{content, MarkupBuffer(), 0, true, {}};
    zip_error_init(&stream.error);
    auto failed = [&] {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_error_fini(&stream.error);
        file.fail(text);
    };
    auto add = [&](const char *name, zip_source_t *source, bool stored) {
        if (!source)
            failed();
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failed();
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : DeflateLevel) != 0)
            failed();
    };
    // The buffers outlive zip_close, which reads them.
    const QByteArray mime = mimeType.toLatin1();
    const QByteArray manifestXml = manifest();
    add("mimetype", zip_source_buffer(archive, mime.constData(), zip_uint64_t(mime.size()), 0), true);
    add("content.xml", zip_source_function(archive, &Stream::callback, &stream), false);
    add("styles.xml", zip_source_buffer(archive, styles.constData(), zip_uint64_t(styles.size()), 0), false);
    add("META-INF/manifest.xml", zip_source_buffer(archive, manifestXml.constData(), zip_uint64_t(manifestXml.size()), 0), false);
    if (zip_close(archive) != 0)
        failed();
    zip_error_fini(&stream.error);
}

} // namespace quelt::report
