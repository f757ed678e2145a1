#include "SchemaInstaller.h"

#include "DatabaseConnection.h"
#include "DbError.h"
#include "SqlDialect.h"
#include "Transaction.h"

#include "core/settings/AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <optional>

#ifndef QUELT_SOURCE_DB_DIR
#define QUELT_SOURCE_DB_DIR ""
#endif

namespace quelt::db {

QString SchemaInstaller::scriptFileName(DbEngine engine)
{
    switch (engine) {
    case DbEngine::Sqlite:
        return QStringLiteral("sqlite.sql");
    case DbEngine::PostgreSql:
        return QStringLiteral("postgresql.sql");
    case DbEngine::SqlServer:
        return QStringLiteral("sqlserver.sql");
    }
    return {};
}

QString SchemaInstaller::scriptFolder()
{
    const QString fromEnv = qEnvironmentVariable("QUELT_DB_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db"));
        if (QFileInfo(QDir(beside).filePath(QStringLiteral("sqlite.sql"))).isFile())
            return beside;
    }
    return QString::fromUtf8(QUELT_SOURCE_DB_DIR);
}

QString SchemaInstaller::scriptPath(DbEngine engine)
{
    return QDir(scriptFolder()).filePath(scriptFileName(engine));
}

QStringList SchemaInstaller::splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const auto flush = [&] {
        const QString statement = current.trimmed();
        // A piece of comments only is no statement.
        QString withoutComments;
        for (const QString &line : statement.split(QLatin1Char('\n'))) {
            if (!line.trimmed().startsWith(QLatin1String("--")))
                withoutComments += line;
        }
        if (!withoutComments.trimmed().isEmpty())
            statements.append(statement);
        current.clear();
    };

    const QStringList lines = QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    bool inQuote = false;
    for (const QString &line : lines) {
        if (!inQuote && line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            flush();
            continue;
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (!inQuote && c == QLatin1Char('-') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('-')) {
                current += line.mid(i); // comment to the end of the line
                break;
            }
            if (c == QLatin1Char('\''))
                inQuote = !inQuote;
            if (!inQuote && c == QLatin1Char(';')) {
                flush();
                continue;
            }
            current += c;
        }
        current += QLatin1Char('\n');
    }
    flush();
    return statements;
}

bool SchemaInstaller::isInstalled(QSqlDatabase db)
{
    return SqlDialect::forDatabase(db).tableExists(db, QStringLiteral("Departments"));
}

void SchemaInstaller::install(QSqlDatabase db)
{
    install(db, scriptPath(SqlDialect::forDatabase(db).engine()));
}

void SchemaInstaller::install(QSqlDatabase db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read the schema script %1").arg(path));
    const QStringList statements = splitStatements(QString::fromUtf8(file.readAll()));

    const bool transactional = SqlDialect::forDatabase(db).engine() != DbEngine::SqlServer;
    std::optional<Transaction> transaction;
    if (transactional)
        transaction.emplace(db);
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement))
            throw DbError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), statement.section(QLatin1Char('\n'), 0, 2).simplified()),
                          query.lastError());
    }
    if (transaction)
        transaction->commit();
}

QString SchemaInstaller::installForSettings(const QString &iniPath)
{
    const QString folder = QFileInfo(iniPath).absolutePath();
    const QueltDbSettings settings = QueltDbSettings::read(iniPath, AppPath::computerName());
    DbEngine engine;
    if (!settings.engine(&engine))
        throw DbError(QStringLiteral("Unknown database driver \"%1\" in %2").arg(settings.driver, iniPath));

    QString target = settings.databaseName;
    if (engine == DbEngine::Sqlite) {
        target = settings.sqliteFilePath(folder);
        if (!QFileInfo::exists(target)) {
            QDir().mkpath(QFileInfo(target).absolutePath());
            // The database holds the mailbox passwords: only its owner may read it.
            QFile create(target);
            if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw DbError(QStringLiteral("Cannot create the database file %1").arg(target));
        }
    }

    const QString connection = QStringLiteral("quelt-dbsetup");
    QString result;
    {
        QSqlDatabase db = DatabaseConnection::open(settings, folder, connection);
        if (isInstalled(db)) {
            result = QStringLiteral("The database %1 already holds the schema.").arg(target);
        } else {
            install(db);
            result = QStringLiteral("Created the schema in %1.").arg(target);
        }
    }
    DatabaseConnection::close(connection);
    return result;
}

} // namespace quelt::db
