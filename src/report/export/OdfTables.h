#pragma once

// The body and automatic styles of OpenDocument tables made from the grid, for the spreadsheet
// (the pages one below the other in one table, a page break before each page's first row) and for
// the text document (a table per page, each after a page break).

#include "ReportGrid.h"

#include <QByteArray>

namespace quelt::report {

class OdfTables
{
public:
    enum class Document { Spreadsheet, Text };

    // content.xml and styles.xml.
    static QByteArray content(const PreparedReport &report, const ReportGrid &grid, Document document);
    static QByteArray styles(const PreparedReport &report, Document document);
};

} // namespace quelt::report
