#pragma once

#include <QSqlDatabase>
#include <QString>

namespace quelt::bench {

// Opens (creating it if need be) the SQLite database file under the connection name, configured
// as the programs configure theirs. Throws db::DbError.
QSqlDatabase openDatabase(const QString &path, const QString &name);

} // namespace quelt::bench
