#include "DatabaseConnection.h"

#include "DbError.h"
#include "Transaction.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace quelt::db {

QString DatabaseConnection::odbcValue(const QString &value)
{
    static const QString special = QStringLiteral(";{}= []()?*,!@");
    bool needsBraces = value.isEmpty() ? false : value.front().isSpace() || value.back().isSpace();
    for (const QChar c : value)
        needsBraces = needsBraces || special.contains(c);
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString DatabaseConnection::sqlServerConnectionString(const QueltDbSettings &s)
{
#ifdef Q_OS_WIN
    QString text = QStringLiteral("DRIVER={ODBC Driver 17 for SQL Server};");
#else
    QString text = QStringLiteral("DRIVER={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;");
#endif
    text += QStringLiteral("SERVER=%1;DATABASE=%2;").arg(odbcValue(s.serverName), odbcValue(s.databaseName));
    if (s.usesIntegratedAuthentication())
        text += QStringLiteral("Trusted_Connection=yes;");
    else
        text += QStringLiteral("UID=%1;PWD=%2;").arg(odbcValue(s.userName), odbcValue(s.password));
    return text;
}

QString DatabaseConnection::embeddedFile(const QSqlDatabase &db)
{
    return db.isValid() && db.driverName() == QLatin1String("QSQLITE") ? db.databaseName() : QString();
}

void DatabaseConnection::configure(QSqlDatabase &db)
{
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The program and the administrator tool share the file: a writer waits for the other's
    // transaction (a long totals step) instead of failing with "database is locked".
    if (db.driverName() == QLatin1String("QSQLITE"))
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
}

void DatabaseConnection::configureOpened(QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QPSQL")) {
        // A writer waits for another workstation's lock (a department's totals step) no longer
        // than SQLite does; PostgreSQL would otherwise wait for ever.
        QSqlQuery query(db);
        query.exec(QStringLiteral("SET lock_timeout = %1").arg(LockWaitMs));
        return;
    }
    if (db.driverName() != QLatin1String("QSQLITE"))
        return;
    // Write-ahead logging: readers go on while another connection writes, and writers queue
    // behind each other. The mode stays with the file. Where it cannot be had (a file system
    // without shared memory) the connection keeps the rollback journal and still waits.
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        while (query.next()) {}
}

QSqlDatabase DatabaseConnection::open(const QueltDbSettings &settings, const QString &programFolder,
                                      const QString &connectionName)
{
    DbEngine engine;
    if (!settings.engine(&engine))
        throw DbError(QStringLiteral("Unknown database driver \"%1\" in %2")
                          .arg(settings.driver, QString::fromLatin1(QueltDbSettings::FileName)));

    close(connectionName);
    QSqlDatabase db;
    switch (engine) {
    case DbEngine::Sqlite: {
        const QString file = settings.sqliteFilePath(programFolder);
        if (!QFileInfo(file).isFile())
            throw DbError(QStringLiteral("The database file %1 does not exist").arg(file));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        break;
    }
    case DbEngine::PostgreSql:
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(settings.host());
        if (settings.port() > 0)
            db.setPort(settings.port());
        db.setDatabaseName(settings.databaseName);
        db.setUserName(settings.userName);
        db.setPassword(settings.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=15"));
        break;
    case DbEngine::SqlServer:
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db.setDatabaseName(sqlServerConnectionString(settings));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
        break;
    }
    if (!db.isValid())
        throw DbError(QStringLiteral("The database driver is not available"), db.lastError());
    configure(db);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        close(connectionName);
        throw DbError(QString(), error);
    }
    configureOpened(db);
    return db;
}

void DatabaseConnection::close(const QString &connectionName)
{
    Transaction::connectionClosed(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace quelt::db
