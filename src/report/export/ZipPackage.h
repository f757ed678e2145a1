#pragma once

// A zip package of named parts (OpenDocument, Office Open XML) written with libzip into an
// export's temporary file, the parts in the order added. A part is stored as it is (where a format
// wants it readable without inflating), or deflated: from bytes at hand, or a piece at a time while
// it is made, so that a large part is never held whole, only its compressed form.
//
// Parts are deflated by ISA-L before libzip writes them, in the order added (a part made last may
// depend on those made before it), and handed over with their sizes and checksums, so each entry's
// header holds them from the start (no zip64 fields, which some readers refuse). ISA-L rather than
// libzip's own zlib, for speed: the 15 MB content.xml of bench_report's ODS export deflated in 6.6 ms
// of processor time at ISA-L's fast level against 36.8 ms at zlib's fastest, and came out 5% smaller
// (release build), which keeps the zipped formats near their target of three times plain CSV.

#include "MarkupBuffer.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace quelt {
class CheckedFile;
}

namespace quelt::report {

class ZipPackage
{
public:
    // Appends the next piece of a part; false once all of it was written.
    using Producer = std::function<bool(MarkupBuffer &)>;

    void addStored(const QByteArray &name, const QByteArray &bytes);
    void addDeflated(const QByteArray &name, const QByteArray &bytes);
    void addStream(const QByteArray &name, Producer produce);

    // Writes the package to the export's temporary file; failures throw ExportError, and what a
    // producer throws is passed on.
    void write(CheckedFile &file) const;

private:
    struct Part
    {
        QByteArray name;
        QByteArray bytes;
        Producer produce; // or the bytes
        bool deflated = true;
    };

    std::vector<Part> m_parts;
};

} // namespace quelt::report
