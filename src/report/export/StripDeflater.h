#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace quelt::report {

// Compresses a TIFF strip as the Deflate compression of TIFF holds it (a zlib stream), with
// ISA-L's fast level: several times quicker than libtiff's zlib on rendered pages, which keeps a
// TIFF export near the time of painting its pages.
class StripDeflater
{
public:
    // The compressed strip; valid until the next call. Empty when ISA-L fails.
    QByteArrayView compress(QByteArrayView strip);

private:
    std::vector<quint8> m_levelBuffer;
    QByteArray m_out;
};

} // namespace quelt::report
