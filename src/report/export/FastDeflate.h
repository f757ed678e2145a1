#pragma once

#include <QtGlobal>

#include <isa-l/igzip_lib.h>

#include <vector>

namespace quelt::report {

// Sets `stream` up for ISA-L's fast level writing raw Deflate, with no zlib or gzip wrapper (the
// caller adds its own) and no input or room for output yet. `levelBuffer` holds the level's hash
// table: sized here when empty, kept by the caller for as long as the stream.
void startFastDeflate(isal_zstream &stream, std::vector<quint8> &levelBuffer);

} // namespace quelt::report
