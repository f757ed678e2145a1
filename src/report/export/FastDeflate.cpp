/*
 * Prepares an ISA-L stream for level-1 raw Deflate, allocating the level buffer only when the
 * caller's vector is still empty.
 */
#include "FastDeflate.h"

namespace quelt::report {

void startFastDeflate(isal_zstream &stream, std::vector<quint8> &levelBuffer)
{
    if (levelBuffer.empty())
        levelBuffer.resize(ISAL_DEF_LVL1_DEFAULT);
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = uint32_t(levelBuffer.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.flush = NO_FLUSH;
}

} // namespace quelt::report
