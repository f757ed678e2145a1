#include "ZipPackage.h"

#include "ExportFile.h"

#include <QFile>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <vector>

namespace quelt::report {

namespace {

// How much of a streamed part is made ahead of its compression.
constexpr qsizetype StreamChunk = 64 * 1024;

// A part whose bytes are made and deflated while libzip reads them. It is handed to libzip already
// compressed, with its size and checksum once all was read. Both are done with ISA-L: its fast
// deflate level is four to five times quicker than zlib's fastest on report markup and makes it a
// tenth smaller, and its checksum is quicker too.
struct Stream
{
    const ZipPackage::Producer &produce;
    MarkupBuffer input;
    bool more = true; // the producer has more
    bool finished = false;
    isal_zstream deflater;
    std::vector<quint8> levelBuffer; // the hash table of the fast level
    quint32 crc = 0;
    quint64 size = 0;
    quint64 packedSize = 0;
    zip_error_t error;
    std::exception_ptr failure; // what the producer threw, passed on once libzip gave up

    explicit Stream(const ZipPackage::Producer &producer)
        : produce(producer)
    {
        zip_error_init(&error);
    }
    ~Stream() { zip_error_fini(&error); }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    void begin()
    {
        levelBuffer.resize(ISAL_DEF_LVL1_DEFAULT);
        isal_deflate_init(&deflater);
        deflater.level = 1;
        deflater.level_buf = levelBuffer.data();
        deflater.level_buf_size = uint32_t(levelBuffer.size());
        deflater.gzip_flag = IGZIP_DEFLATE; // raw, as a zip entry holds it
        deflater.flush = NO_FLUSH;
        deflater.end_of_stream = 0;
        deflater.avail_in = 0;
    }

    // The next piece of the part, checksummed and counted, for the deflater.
    void refill()
    {
        input.clear();
        while (more && input.size() < StreamChunk)
            more = produce(input);
        const QByteArrayView bytes = input.bytes();
        crc = crc32_gzip_refl(crc, reinterpret_cast<const unsigned char *>(bytes.data()), uint64_t(bytes.size()));
        size += quint64(bytes.size());
        deflater.next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.data()));
        deflater.avail_in = uint32_t(bytes.size());
        deflater.end_of_stream = more ? 0 : 1;
    }

    zip_int64_t read(void *data, zip_uint64_t length)
    {
        if (finished)
            return 0;
        deflater.next_out = static_cast<uint8_t *>(data);
        deflater.avail_out = uint32_t(std::min<zip_uint64_t>(length, UINT32_MAX));
        const uint32_t room = deflater.avail_out;
        while (deflater.avail_out > 0) {
            if (deflater.avail_in == 0 && more)
                refill();
            if (isal_deflate(&deflater) != COMP_OK) {
                zip_error_set(&error, ZIP_ER_INTERNAL, 0);
                return -1;
            }
            if (deflater.internal_state.state == ZSTATE_END) {
                finished = true;
                break;
            }
        }
        const zip_uint64_t written = room - deflater.avail_out;
        packedSize += written;
        return zip_int64_t(written);
    }

    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        Stream &stream = *static_cast<Stream *>(self);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            try {
                stream.begin();
            } catch (const std::bad_alloc &) {
                zip_error_set(&stream.error, ZIP_ER_MEMORY, 0);
                return -1;
            }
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
        case ZIP_SOURCE_STAT: {
            zip_stat_t *stat = static_cast<zip_stat_t *>(data);
            zip_stat_init(stat);
            stat->valid = ZIP_STAT_COMP_METHOD;
            stat->comp_method = ZIP_CM_DEFLATE;
            if (stream.finished) { // known once all was read
                stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
                stat->size = stream.size;
                stat->comp_size = stream.packedSize;
                stat->crc = stream.crc;
            }
            return sizeof(zip_stat_t);
        }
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
        // A stream arrives deflated already; the small parts are deflated by libzip at a low level.
        if (!part.produce
            && zip_set_file_compression(archive, zip_uint64_t(index), part.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                        part.deflated ? 1 : 0)
                != 0)
            failed();
    }
    if (zip_close(archive) != 0)
        failed();
}

} // namespace quelt::report
