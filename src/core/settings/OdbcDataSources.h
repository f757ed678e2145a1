#pragma once

#include <QString>
#include <QStringList>

namespace quelt {

// The platform's list of system ODBC data sources: the registry key
// "Software\ODBC\ODBC.INI\ODBC Data Sources" under HKEY_LOCAL_MACHINE on Windows, unixODBC's
// system odbc.ini elsewhere (both read through the driver manager's SQLDataSources).
class OdbcDataSources
{
public:
    // The names of the system data sources; empty when the list cannot be read.
    static QStringList systemDataSources();
    // Whether a system data source of that name is registered (names compare without case).
    static bool isRegistered(const QString &name);
};

} // namespace quelt
