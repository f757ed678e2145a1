#pragma once

// A zip package of named parts (OpenDocument, Office Open XML) written with libzip into an
// export's temporary file, the parts in the order added. A part is stored as it is (where a format
// wants it readable without inflating), deflated from bytes at hand, or deflated while it is made:
// the large parts are taken a piece at a time as they are compressed, so they are never held whole.

#include "MarkupBuffer.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace quelt::report {

class ExportFile;

class ZipPackage
{
public:
    // Appends the next piece of a part; false once all of it was written.
    using Producer = std::function<bool(MarkupBuffer &)>;

    void addStored(const QByteArray &name, const QByteArray &bytes);
    void addDeflated(const QByteArray &name, const QByteArray &bytes);
    void addStream(const QByteArray &name, Producer produce);

    // Writes the package to the export's temporary file; failures throw ExportError.
    void write(ExportFile &file) const;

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
