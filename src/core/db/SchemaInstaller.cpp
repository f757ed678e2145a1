/*
 * Finds an engine's schema script, cuts it into statements and runs them against a database. The
 * whole list is run for a fresh install, or a few chosen statements are run to bring an older
 * schema up to date. splitStatements feeds both install() and upgrade(); upgrade() picks its
 * statements out of that same list with scriptStatement, so the DDL lives only in the script.
 * installForSettings opens the database that QueltDB.ini describes, asks isInstalled, and then
 * calls either upgrade() or install(). Except on SQL Server, the statements of one call share a
 * single transaction that is committed only after the last one succeeds.
 */
#include "SchemaInstaller.h"

#include "DatabaseConnection.h"
#include "DbError.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Transaction.h"

#include "core/settings/AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>

#ifndef QUELT_SOURCE_DB_DIR
// With this empty fallback, scriptFolder() can return an empty folder, and scriptPath() then gives
// a relative path that is resolved against the working directory.
#define QUELT_SOURCE_DB_DIR ""
#endif

namespace quelt::db {

namespace {

// Runs one statement of a script; throws DbError naming the script and the statement's start.
void runScriptStatement(QSqlQuery &query, const QString &statement, const QString &path)
{
    // The error text holds the file name and at most the first three lines of the statement,
    // folded onto one line.
    if (!query.exec(statement))
        throw DbError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                                   statement.section(QLatin1Char('\n'), 0, 2).simplified()),
                      query.lastError());
}

} // namespace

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
    // Reached only for a value outside the enumerators, in which case the caller gets an empty
    // file name.
    return {};
}

QString SchemaInstaller::scriptFolder()
{
    // The environment wins even when the folder it names holds no scripts.
    const QString fromEnv = qEnvironmentVariable("QUELT_DB_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Without a QCoreApplication, applicationDirPath() cannot be asked, so the folder beside the
    // program is skipped.
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db"));
        // sqlite.sql alone marks a db folder beside the program as the script folder; the other
        // engines' scripts are not checked for.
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
    // Ends the piece gathered so far. The trimmed piece, comment lines included, becomes the
    // statement. The comment-stripped copy only decides whether anything real is left, so a piece
    // made of blank and "--" lines is dropped.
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

    // Windows line ends are turned into plain newlines first, so no carriage return stays in the
    // statement text.
    const QStringList lines
        = QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    bool inQuote = false;
    for (const QString &line : lines) {
        // A GO line separates batches only when GO is the whole line (in any case) and no quoted
        // text is open.
        if (!inQuote && line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            flush();
            continue;
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // The rest of the line is kept verbatim, so a ';' or an apostrophe inside a comment
            // neither splits the statement nor flips the quote state.
            if (!inQuote && c == QLatin1Char('-') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('-')) {
                current += line.mid(i); // comment to the end of the line
                break;
            }
            // Each apostrophe flips the state, so a doubled '' inside a literal flips twice and
            // the literal stays open. Example: in "DEFAULT 'a;b');" the inner ';' is kept and only
            // the final one ends the statement.
            if (c == QLatin1Char('\''))
                inQuote = !inQuote;
            if (!inQuote && c == QLatin1Char(';')) {
                flush();
                continue;
            }
            current += c;
        }
        // The line break is put back, so statements keep their layout and runScriptStatement can
        // quote their first lines.
        current += QLatin1Char('\n');
    }
    // Text after the last separator still becomes a statement.
    flush();
    return statements;
}

bool SchemaInstaller::isInstalled(QSqlDatabase db)
{
    // Only the table Departments is looked for; if it exists, the database counts as installed.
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

    // SQL Server runs without a transaction, so a failing statement there leaves the earlier ones
    // applied.
    const bool transactional = SqlDialect::forDatabase(db).engine() != DbEngine::SqlServer;
    std::optional<Transaction> transaction;
    if (transactional)
        transaction.emplace(db);
    QSqlQuery query(db);
    for (const QString &statement : statements)
        runScriptStatement(query, statement, path);
    // The commit is reached only after every statement has run, because a DbError from
    // runScriptStatement leaves the loop first.
    if (transaction)
        transaction->commit();
}

namespace {

// The statement of a script that matches the pattern; throws DbError when there is none.
QString scriptStatement(const QStringList &statements, const QString &pattern, const QString &path)
{
    // A pattern may match anywhere in a statement, ignoring case, and the first matching statement
    // in script order is returned.
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : statements) {
        if (re.match(statement).hasMatch())
            return statement;
    }
    throw DbError(QStringLiteral("%1 has no statement matching %2").arg(QFileInfo(path).fileName(), pattern));
}

// These views are dropped and created again from the script on every upgrade() call.
const QStringList SupportViews
    = {QStringLiteral("TestMachines"), QStringLiteral("MachineTestMachines"), QStringLiteral("TestAccountCodes"),
       QStringLiteral("TestClicks"), QStringLiteral("MachineTestClicks")};

} // namespace

QStringList SchemaInstaller::upgrade(QSqlDatabase db)
{
    return upgrade(db, scriptPath(SqlDialect::forDatabase(db).engine()));
}

QStringList SchemaInstaller::upgrade(QSqlDatabase db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read the schema script %1").arg(path));
    const QStringList statements = splitStatements(QString::fromUtf8(file.readAll()));
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    QSqlQuery query(db);
    const auto run = [&](const QString &statement) { runScriptStatement(query, statement, path); };

    QStringList changes;
    // As install() does: SQL Server takes each change by itself.
    std::optional<Transaction> transaction;
    if (dialect.engine() != DbEngine::SqlServer)
        transaction.emplace(db);
    // The \b after StagingRuns keeps a table with a longer name from matching.
    if (!dialect.tableExists(db, schema::StagingRuns)) {
        run(scriptStatement(statements, QStringLiteral("CREATE\\s+TABLE\\s+StagingRuns\\b"), path));
        changes << QStringLiteral("created the table StagingRuns");
    }
    for (const QString &table : {schema::InputData, schema::MachineInputData, schema::StandAloneData}) {
        // The probe can never return rows (WHERE 1 = 0), so only whether it runs matters. It runs
        // through Savepoint::tolerate, and the boolean that call returns is taken as whether
        // RunKey exists.
        const bool hasColumn = Savepoint::tolerate(db, [&] {
            QSqlQuery probe(db);
            return probe.exec(QStringLiteral("SELECT RunKey FROM %1 WHERE 1 = 0").arg(table));
        });
        if (hasColumn)
            continue;
        // At the end of the table, where the script puts it too.
        run(QStringLiteral("ALTER TABLE %1 ADD RunKey INTEGER").arg(table));
        // The index needs the new column, so it comes after ALTER TABLE. For InputData, for
        // example, the pattern looks for CREATE INDEX IX_InputData_Run.
        run(scriptStatement(statements, QStringLiteral("CREATE\\s+INDEX\\s+IX_%1_Run\\b").arg(table), path));
        changes << QStringLiteral("added RunKey to %1").arg(table);
    }
    // The support views read per run now: made again from the script every time.
    for (const QString &view : SupportViews) {
        // An existing view is dropped first so that CREATE VIEW can run. The \s+ before the name
        // keeps TestClicks from matching "CREATE VIEW MachineTestClicks".
        if (dialect.viewExists(db, view))
            run(QStringLiteral("DROP VIEW %1").arg(view));
        run(scriptStatement(statements, QStringLiteral("CREATE\\s+VIEW\\s+%1\\s+AS\\b").arg(view), path));
    }
    if (transaction)
        transaction->commit();
    // Remaking the views alone is not reported: with no other change, the list stays empty.
    if (!changes.isEmpty())
        changes << QStringLiteral("made the support views again");
    return changes;
}

QString SchemaInstaller::installForSettings(const QString &iniPath)
{
    // The ini file's folder is passed on as the base folder to sqliteFilePath and
    // DatabaseConnection::open.
    const QString folder = QFileInfo(iniPath).absolutePath();
    const QueltDbSettings settings = QueltDbSettings::read(iniPath, AppPath::computerName());
    DbEngine engine;
    if (!settings.engine(&engine))
        throw DbError(QStringLiteral("Unknown database driver \"%1\" in %2").arg(settings.driver, iniPath));

    // For server engines the message names the configured database; for SQLite it names the
    // resolved file path.
    QString target = settings.databaseName;
    if (engine == DbEngine::Sqlite) {
        target = settings.sqliteFilePath(folder);
        if (!QFileInfo::exists(target)) {
            QDir().mkpath(QFileInfo(target).absolutePath());
            // The database holds the mailbox passwords: only its owner may read it.
            QFile create(target);
            // NewOnly makes the open fail instead of reusing an existing file, and only owner read
            // and write are granted.
            if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw DbError(QStringLiteral("Cannot create the database file %1").arg(target));
        }
    }

    const QString connection = QStringLiteral("quelt-dbsetup");
    QString result;
    {
        // The enclosing block ends this handle's life before the connection is closed by name, so
        // no handle to it remains at that point.
        QSqlDatabase db = DatabaseConnection::open(settings, folder, connection);
        if (isInstalled(db)) {
            const QStringList changes = upgrade(db);
            result = changes.isEmpty()
                ? QStringLiteral("The database %1 already holds the schema and is up to date.").arg(target)
                : QStringLiteral("The database %1 already held the schema; brought up to date: %2.")
                      .arg(target, changes.join(QLatin1String(", ")));
        } else {
            install(db);
            result = QStringLiteral("Created the schema in %1.").arg(target);
        }
    }
    DatabaseConnection::close(connection);
    return result;
}

} // namespace quelt::db
