#include "StripDeflater.h"

#include "Adler32.h"
#include "FastDeflate.h"

namespace quelt::report {

QByteArrayView StripDeflater::compress(QByteArrayView strip)
{
    // Room for data that does not compress (stored blocks), the zlib header and its checksum.
    const qsizetype bound = strip.size() + strip.size() / 16 + 1024;
    if (m_out.size() < bound)
        m_out.resize(bound);
    auto *out = reinterpret_cast<uint8_t *>(m_out.data());
    // The zlib stream around raw Deflate: its header (a 32 KB window, the fast level) here, and
    // the checksum after it from our own Adler-32, which is quicker than ISA-L's.
    out[0] = 0x78;
    out[1] = 0x01;
    isal_zstream deflater{};
    startFastDeflate(deflater, m_levelBuffer);
    deflater.end_of_stream = 1;
    deflater.next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(strip.data()));
    deflater.avail_in = uint32_t(strip.size());
    deflater.next_out = out + 2;
    deflater.avail_out = uint32_t(m_out.size() - 2 - 4);
    if (isal_deflate(&deflater) != COMP_OK || deflater.internal_state.state != ZSTATE_END)
        return {};
    const quint32 checksum = adler32(1, strip);
    uint8_t *end = deflater.next_out;
    for (int shift = 24; shift >= 0; shift -= 8)
        *end++ = uint8_t(checksum >> shift);
    return QByteArrayView(m_out.constData(), end - out);
}

} // namespace quelt::report
