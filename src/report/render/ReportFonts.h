#pragma once

#include "report/engine/ReportTemplate.h"

#include <QFont>

namespace quelt::report {

// The faces templates name, on this system: Tahoma from the Wine fonts when they are installed
// (else the closest installed sans face), bold Tahoma as DejaVu Sans Condensed Bold, Arial as
// Liberation Sans (metric-compatible).
class ReportFonts
{
public:
    // Registers the faces once per run; needs a QGuiApplication.
    static void install();
    // The QFont of a template font at a point size scaled by `scale`.
    static QFont font(const ReportFont &font, double scale = 1.0);
};

} // namespace quelt::report
