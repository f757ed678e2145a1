#include "ZipPackage.h"

#include "ExportFile.h"

#include <QFile>

#include <zip.h>

#include <cstring>
#include <deque>
#include <exception>

namespace quelt::report {

namespace {

// Markup deflated at a low level: much quicker than the default and still small.
constexpr zip_uint32_t DeflateLevel = 1;

// How much of a streamed part is made ahead of the reads.
constexpr qsizetype StreamChunk = 64 * 1024;

// A part whose bytes are made while libzip reads them.
struct Stream
{
    const ZipPackage::Producer &produce;
    MarkupBuffer buffer;
    qsizetype offset = 0;
    bool more = true;
    zip_error_t error;
    std::exception_ptr failure; // what the producer threw, passed on once libzip gave up

    explicit Stream(const ZipPackage::Producer &producer)
        : produce(producer)
    {
        zip_error_init(&error);
    }
    ~Stream() { zip_error_fini(&error); }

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
            // Nothing may be thrown through libzip, which then could not clean up.
            try {
                return stream.read(data, length);
            } catch (const std::bad_alloc &) {
                zip_error_set(&stream.error, ZIP_ER_MEMORY, 0);
            } catch (...) {
                stream.failure = std::current_exception();
                zip_error_set(&stream.error, ZIP_ER_READ, 0);
            }
            return -1;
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

QString openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

void ZipPackage::addStored(const QByteArray &name, const QByteArray &bytes)
{
    m_parts.push_back({name, bytes, {}, false});
}

void ZipPackage::addDeflated(const QByteArray &name, const QByteArray &bytes)
{
    m_parts.push_back({name, bytes, {}, true});
}

void ZipPackage::addStream(const QByteArray &name, Producer produce)
{
    m_parts.push_back({name, {}, std::move(produce), true});
}

void ZipPackage::write(ExportFile &file) const
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(file.temporaryPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        file.fail(openError(code));
    // Read by zip_close, so they live until it returned.
    std::deque<Stream> streams;
    auto failed = [&] {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        for (const Stream &stream : streams) {
            if (stream.failure)
                std::rethrow_exception(stream.failure);
        }
        file.fail(text);
    };
    for (const Part &part : m_parts) {
        zip_source_t *source = part.produce
            ? zip_source_function(archive, &Stream::callback, &streams.emplace_back(part.produce))
            : zip_source_buffer(archive, part.bytes.constData(), zip_uint64_t(part.bytes.size()), 0);
        if (!source)
            failed();
        const zip_int64_t index = zip_file_add(archive, part.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failed();
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), part.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     part.deflated ? DeflateLevel : 0)
            != 0)
            failed();
    }
    if (zip_close(archive) != 0)
        failed();
}

} // namespace quelt::report
