#pragma once

// Writes the template model as the report platform's .fr3 XML (Fr3File::write). Each element gets
// the model's attributes in a fixed order, then those kept from the file it was read from that the
// model does not write itself. Elements kept from the file go back as they stood, byte for byte,
// among the same modelled siblings; an object the engine does not print changes only its name and
// the position and size attributes that were changed in the designer.

#include "ReportTemplate.h"

#include <QByteArray>
#include <QStringList>

namespace quelt::report {

class Fr3Writer
{
public:
    // The file's positions and sizes are pixels at 96 per inch.
    static constexpr double PixelsPerMm = 96.0 / 25.4;

    // The element of each band type, in the order of BandType.
    static const QStringList &bandElements();

    static QByteArray write(const ReportTemplate &report);
};

} // namespace quelt::report
