#include "StripDeflater.h"

#include <isa-l/igzip_lib.h>

namespace quelt::report {

StripDeflater::StripDeflater()
    : m_levelBuffer(ISAL_DEF_LVL1_DEFAULT)
{
}

QByteArrayView StripDeflater::compress(QByteArrayView strip)
{
    // Room for data that does not compress (stored blocks), the zlib header and its checksum.
    const qsizetype bound = strip.size() + strip.size() / 16 + 1024;
    if (m_out.size() < bound)
        m_out.resize(bound);
    isal_zstream deflater{};
    isal_deflate_init(&deflater);
    deflater.level = 1;
    deflater.level_buf = m_levelBuffer.data();
    deflater.level_buf_size = uint32_t(m_levelBuffer.size());
    deflater.gzip_flag = IGZIP_ZLIB;
    deflater.flush = NO_FLUSH;
    deflater.end_of_stream = 1;
    deflater.next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(strip.data()));
    deflater.avail_in = uint32_t(strip.size());
    deflater.next_out = reinterpret_cast<uint8_t *>(m_out.data());
    deflater.avail_out = uint32_t(m_out.size());
    if (isal_deflate(&deflater) != COMP_OK || deflater.internal_state.state != ZSTATE_END)
        return {};
    return QByteArrayView(m_out.constData(), m_out.size() - qsizetype(deflater.avail_out));
}

} // namespace quelt::report
