#pragma once

#include "SqlDialect.h"

#include <QString>

namespace quelt::db {

// The statement that creates the view ExportClicks (the program's own definition, the same as in
// db/*.sql): every Clicks row whose device and account code exist in its department, with the user
// name, the device's charges and names, the billing month and year and the nine cost columns.
QString createExportClicksStatement(const SqlDialect &dialect);

} // namespace quelt::db
