#pragma once

#include <QString>

namespace quelt::db {

// The name of both programs' data module: its object name and the module of its failure boxes
// ("Error in dmADOQuelt.Process.").
inline const QString DataModuleName = QStringLiteral("dmADOQuelt");

} // namespace quelt::db
