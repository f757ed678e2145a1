#pragma once

#include <QByteArrayView>

namespace quelt::report {

// The Adler-32 checksum that ends a zlib stream, continued from `adler` (1 for a new stream).
// With AVX2 where the processor has it: it reads rendered pages two and a half to three times as
// fast as ISA-L's own, which was a third of a TIFF's compression time.
quint32 adler32(quint32 adler, QByteArrayView bytes);

// The same without AVX2, as on processors that lack it.
quint32 adler32Portable(quint32 adler, QByteArrayView bytes);

} // namespace quelt::report
