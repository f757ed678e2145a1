#pragma once

#include <QStringList>

namespace quelt::db {

// The named parameters of a statement (":DepartmentID" gives "DepartmentID"), in order of first
// appearance and each once whatever its case; quoted text and PostgreSQL's "::" casts are skipped.
QStringList parameterNames(const QString &sql);

} // namespace quelt::db
