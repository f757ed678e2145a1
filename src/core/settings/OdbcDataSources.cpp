/*
 * Lists the system ODBC data source names through the driver manager and checks a name against
 * that list; built without ODBC support, the list is always empty.
 */
#include "OdbcDataSources.h"

#ifdef QUELT_HAVE_ODBC
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#endif

namespace quelt {

QStringList OdbcDataSources::systemDataSources()
{
    QStringList names;
#ifdef QUELT_HAVE_ODBC
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST_SYSTEM;
    // Starts at the first system source and moves on with SQL_FETCH_NEXT until SQLDataSources no
    // longer succeeds, as at the end of the list.
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description, sizeof description,
                                        &descriptionLength))) {
        names.append(QString::fromLocal8Bit(reinterpret_cast<const char *>(name)));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
#endif
    return names;
}

bool OdbcDataSources::isRegistered(const QString &name)
{
    return systemDataSources().contains(name, Qt::CaseInsensitive);
}

} // namespace quelt
