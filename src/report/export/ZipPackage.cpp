#include "ZipPackage.h"

#include "FastDeflate.h"
#include "core/common/CheckedFile.h"

#include <QScopeGuard>

#include <isa-l/crc.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quelt::report {

namespace {

// How much of a streamed part is made ahead of its compression.
constexpr qsizetype StreamChunk = 64 * 1024;

// A part as it goes into the file, with what its entry's header says of it.
struct Packed
{
    QByteArray data;
    bool deflated = false;
    quint64 size = 0; // before compression
    quint32 crc = 0;
    qsizetype offset = 0; // how much libzip has read
};

// Deflates what `produce` makes, a piece at a time. ISA-L's fast level is four to five times
// quicker than zlib's fastest on report markup and makes it a tenth smaller; its checksum is
// quicker too.
Packed deflated(const ZipPackage::Producer &produce, const CheckedFile &file)
{
    std::vector<quint8> levelBuffer;
    isal_zstream deflater{};
    startFastDeflate(deflater, levelBuffer); // raw, as a zip entry holds it
    Packed packed;
    packed.deflated = true;
    qsizetype used = 0;
    MarkupBuffer input;
    bool more = true;
    while (deflater.internal_state.state != ZSTATE_END) {
        if (deflater.avail_in == 0 && more) {
            input.clear();
            while (more && input.size() < StreamChunk)
                more = produce(input);
            const QByteArrayView bytes = input.bytes();
            packed.crc = crc32_gzip_refl(packed.crc, reinterpret_cast<const unsigned char *>(bytes.data()),
                                         uint64_t(bytes.size()));
            packed.size += quint64(bytes.size());
            deflater.next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.data()));
            deflater.avail_in = uint32_t(bytes.size());
            deflater.end_of_stream = more ? 0 : 1;
        }
        if (packed.data.size() - used < StreamChunk)
            packed.data.resize(std::max(2 * packed.data.size(), used + StreamChunk));
        deflater.next_out = reinterpret_cast<uint8_t *>(packed.data.data() + used);
        deflater.avail_out = uint32_t(packed.data.size() - used);
        if (const int result = isal_deflate(&deflater); result != COMP_OK)
            file.fail(QStringLiteral("cannot compress (ISA-L error %1)").arg(result));
        used = packed.data.size() - deflater.avail_out;
    }
    packed.data.truncate(used);
    return packed;
}

// A packed part as libzip reads it: a deflated part is copied as it is, with the size and checksum
// given here.
zip_int64_t readPacked(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    Packed &part = *static_cast<Packed *>(self);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part.offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qsizetype n = qsizetype(std::min<zip_uint64_t>(length, zip_uint64_t(part.data.size() - part.offset)));
        std::memcpy(data, part.data.constData() + part.offset, size_t(n));
        part.offset += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->size = part.size;
        stat->comp_size = zip_uint64_t(part.data.size());
        stat->comp_method = part.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
        stat->crc = part.crc;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: // reading memory does not fail
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

Packed packed(const QByteArray &bytes, bool deflate, const CheckedFile &file)
{
    if (deflate) {
        return deflated(
            [&](MarkupBuffer &out) {
                out << bytes;
                return false;
            },
            file);
    }
    Packed part;
    part.data = bytes;
    part.size = quint64(bytes.size());
    part.crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char *>(bytes.constData()), uint64_t(bytes.size()));
    return part;
}

// Writes the archive libzip made in memory.
void copyArchive(zip_source_t *memory, CheckedFile &file)
{
    if (zip_source_open(memory) != 0)
        file.fail(QString::fromUtf8(zip_error_strerror(zip_source_error(memory))));
    const auto close = qScopeGuard([memory] { zip_source_close(memory); });
    QByteArray block(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_source_read(memory, block.data(), zip_uint64_t(block.size()));
        if (n < 0)
            file.fail(QString::fromUtf8(zip_error_strerror(zip_source_error(memory))));
        if (n == 0)
            return;
        file.write(QByteArrayView(block.constData(), qsizetype(n)));
    }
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

void ZipPackage::write(CheckedFile &file) const
{
    // Read by zip_close, so they live until it returned.
    std::vector<Packed> parts;
    parts.reserve(m_parts.size());
    for (const Part &part : m_parts)
        parts.push_back(part.produce ? deflated(part.produce, file) : packed(part.bytes, part.deflated, file));

    // libzip builds the archive in memory (the parts are compressed already, so it is little more
    // than they are), and the checked file writes it: libzip's own file output would rename a
    // temporary file of its own over the target.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (memory)
            zip_source_free(memory);
        file.fail(text);
    }
    zip_source_keep(memory); // kept past zip_close, which writes into it
    const auto freeMemory = qScopeGuard([memory] { zip_source_free(memory); });
    auto failed = [&] {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        file.fail(text);
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        zip_source_t *source = zip_source_function(archive, &readPacked, &parts[i]);
        if (!source)
            failed();
        const zip_int64_t index = zip_file_add(archive, m_parts[i].name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failed();
        }
        // Already in the form it is kept in.
        if (!parts[i].deflated && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            failed();
    }
    if (zip_close(archive) != 0)
        failed();
    copyArchive(memory, file);
}

} // namespace quelt::report
