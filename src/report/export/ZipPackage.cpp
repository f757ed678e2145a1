#include "ZipPackage.h"

#include "ExportFile.h"

#include <QFile>

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <climits>

#include <deque>
#include <exception>

namespace quelt::report {

namespace {

// Markup deflated at a low level: much quicker than the default and still small.
constexpr int DeflateLevel = 1;
// A hash table half zlib's default size stays in the processor's cache: about a tenth quicker on
// report markup, for output less than 1 % larger.
constexpr int DeflateMemory = 7;

// How much of a streamed part is made ahead of its compression.
constexpr qsizetype StreamChunk = 64 * 1024;

// A part whose bytes are made and deflated while libzip reads them. It is handed to libzip already
// compressed, with its size and checksum once all was read: the checksum is taken by libdeflate,
// several times quicker than zlib's.
struct Stream
{
    const ZipPackage::Producer &produce;
    MarkupBuffer input;
    bool more = true;     // the producer has more
    bool started = false; // the deflater was set up
    bool finished = false;
    z_stream deflater{};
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
    ~Stream()
    {
        end();
        zip_error_fini(&error);
    }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    bool begin()
    {
        if (started)
            return true;
        // Raw deflate, as a zip entry holds it.
        if (deflateInit2(&deflater, DeflateLevel, Z_DEFLATED, -MAX_WBITS, DeflateMemory, Z_DEFAULT_STRATEGY) != Z_OK) {
            zip_error_set(&error, ZIP_ER_MEMORY, 0);
            return false;
        }
        started = true;
        return true;
    }

    void end()
    {
        if (started)
            deflateEnd(&deflater);
        started = false;
    }

    // The next piece of the part, checksummed and counted, for the deflater.
    void refill()
    {
        input.clear();
        while (more && input.size() < StreamChunk)
            more = produce(input);
        const QByteArrayView bytes = input.bytes();
        crc = quint32(libdeflate_crc32(crc, bytes.data(), size_t(bytes.size())));
        size += quint64(bytes.size());
        deflater.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
        deflater.avail_in = uInt(bytes.size());
    }

    zip_int64_t read(void *data, zip_uint64_t length)
    {
        if (finished)
            return 0;
        deflater.next_out = static_cast<Bytef *>(data);
        deflater.avail_out = uInt(std::min<zip_uint64_t>(length, UINT_MAX));
        const uInt room = deflater.avail_out;
        while (deflater.avail_out > 0) {
            if (deflater.avail_in == 0 && more)
                refill();
            const int result = deflate(&deflater, more ? Z_NO_FLUSH : Z_FINISH);
            if (result == Z_STREAM_END) {
                finished = true;
                break;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                zip_error_set(&error, ZIP_ER_INTERNAL, 0);
                return -1;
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
            return stream.begin() ? 0 : -1;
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
            stream.end();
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
        // A stream arrives deflated already.
        if (!part.produce
            && zip_set_file_compression(archive, zip_uint64_t(index), part.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                        part.deflated ? zip_uint32_t(DeflateLevel) : 0)
                != 0)
            failed();
    }
    if (zip_close(archive) != 0)
        failed();
}

} // namespace quelt::report
