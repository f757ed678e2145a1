#pragma once

// The bounds a template read from a file keeps to, so that what it asks for can be printed: paper
// of 10 to 3000 mm a side, margins not negative and leaving at least 10 mm each way, positions and
// sizes within 5 metres, fonts of 1 to 999 points, and on each page room between the page header
// and footer for its tallest band. A template past them is refused with a message that names the
// object and the value (TemplateFileError), rather than printed blank or corrupt.

#include "ReportTemplate.h"

namespace quelt::report {

class Fr3Limits
{
public:
    static constexpr double MinPaper = 10;
    static constexpr double MaxPaper = 3000;
    static constexpr double MinPrintable = 10;
    static constexpr double MaxPosition = 5000;
    static constexpr double MinFontSize = 1;
    static constexpr double MaxFontSize = 999;

    // Throws TemplateFileError at the first value out of bounds.
    static void check(const ReportTemplate &report);

private:
    static void checkPage(const ReportPage &page);
    static void checkRoom(const ReportPage &page);
    static void checkBand(const ReportBand &band);
    static void checkViews(const OwnedList<ReportView> &views);
    static void checkPosition(const QString &object, const char *what, double value);
    static void checkFont(const QString &object, const ReportFont &font);
};

} // namespace quelt::report
