#pragma once

#include "report/engine/PreparedReport.h"

class QPrinter;

namespace quelt::report {

// Prints prepared pages on a QPrinter: the range the printer was given (all pages when none), each
// page in its own orientation, at true size from the paper's corner. Copies are made by the
// printer when it can, else printed again here (collated or not, as the dialog asked).
class ReportPrinter
{
public:
    // Sets the printer's paper and orientation from the first page, before the print dialog shows.
    static void setUp(QPrinter &printer, const PreparedReport &report);
    // Returns false when the printer could not be opened.
    static bool print(QPrinter &printer, const PreparedReport &report);
};

} // namespace quelt::report
