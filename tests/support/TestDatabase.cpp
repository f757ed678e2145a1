/*
 * Gives each test a database of its own, either on SQLite or on a PostgreSQL server reached
 * through the QPSQL or QODBC driver, together with connections to it. open() must come first. It
 * makes a temporary SQLite file or creates a fresh server database through a maintenance
 * connection, opens the main connection and can install the schema, recording any failure in
 * m_error. Further connections go through addConnection, which remembers their names so the
 * destructor closes each one before dropping a server database that open created. The free
 * functions run SQL and read single values, returning text rather than throwing.
 */
#include "TestDatabase.h"

#include "core/common/ExceptionText.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace quelt::test {

namespace {

// A process-wide counter that gives each instance a different connection name and its own part of
// the server database name.
int nextNumber()
{
    static int number = 0;
    return ++number;
}

QString pgHost()
{
    // An empty host variable falls back to the local address 127.0.0.1.
    return serviceVariable("QUELT_TEST_PG_HOST").isEmpty() ? QStringLiteral("127.0.0.1")
                                                           : serviceVariable("QUELT_TEST_PG_HOST");
}
int pgPort()
{
    // An unset or non-numeric port becomes 0 through toInt.
    return serviceVariable("QUELT_TEST_PG_PORT").toInt();
}
QString pgUser()
{
    return serviceVariable("QUELT_TEST_PG_USER");
}
QString pgPassword()
{
    return serviceVariable("QUELT_TEST_PG_PASSWORD");
}
QString pgMaintenanceDatabase()
{
    return serviceVariable("QUELT_TEST_PG_DATABASE");
}

} // namespace

TestDatabase::TestDatabase(const QString &engine, bool installSchema)
    : m_engine(engine)
    , m_installSchema(installSchema)
{
    const int n = nextNumber();
    m_connectionName = QStringLiteral("testdb-%1").arg(n);
    if (needsServer()) {
        // For example, process 4321, instance 2 and random bits 0xa3f give quelt_t_4321_2_000a3f.
        // The random part is the low 24 bits, written as six zero-padded hex digits.
        m_databaseName = QStringLiteral("quelt_t_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(n)
                             .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    }
}

TestDatabase::~TestDatabase()
{
    for (const QString &name : std::as_const(m_connections))
        quelt::db::DatabaseConnection::close(name);
    // Only a database this instance created is dropped; after a failed CREATE DATABASE the flag
    // stays false.
    if (m_serverDatabaseCreated)
        dropServerDatabase();
}

bool TestDatabase::needsServer() const
{
    return m_engine == QLatin1String("QPSQL") || m_engine == QLatin1String("QODBC");
}

quelt::DbEngine TestDatabase::dbEngine() const
{
    // QODBC reaches the same PostgreSQL server, so it maps to PostgreSql as well.
    return needsServer() ? quelt::DbEngine::PostgreSql : quelt::DbEngine::Sqlite;
}

// A connection to the service's own database, from which test databases are created and dropped.
static QSqlDatabase maintenanceConnection(const QString &name)
{
    // The connection is returned whether or not it opened, so callers check isOpen.
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    admin.setHostName(pgHost());
    admin.setPort(pgPort());
    admin.setUserName(pgUser());
    admin.setPassword(pgPassword());
    admin.setDatabaseName(pgMaintenanceDatabase());
    admin.open();
    return admin;
}

bool TestDatabase::createServerDatabase()
{
    // The admin connection has a name of its own, so it never replaces one of the test's
    // connections.
    const QString maintenance = m_connectionName + QStringLiteral("-admin");
    bool ok = false;
    {
        // The QSqlDatabase copies end with this inner block, before removeDatabase, which expects
        // no handle to the connection to remain.
        QSqlDatabase admin = maintenanceConnection(maintenance);
        if (!admin.isOpen()) {
            m_error = QStringLiteral("PostgreSQL: ") + admin.lastError().text();
        } else {
            QSqlQuery q(admin);
            // The name is made here from digits and hex, never from outside input.
            ok = q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(m_databaseName));
            if (!ok)
                m_error = QStringLiteral("CREATE DATABASE: ") + q.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(maintenance);
    m_serverDatabaseCreated = ok;
    return ok;
}

void TestDatabase::dropServerDatabase()
{
    const QString maintenance = m_connectionName + QStringLiteral("-drop");
    {
        QSqlDatabase admin = maintenanceConnection(maintenance);
        if (admin.isOpen()) {
            QSqlQuery q(admin);
            // WITH (FORCE) lets PostgreSQL drop the database even while other sessions are still
            // connected to it. A failure is only logged, and the flag is cleared anyway.
            if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName)))
                qWarning("TestDatabase: cannot drop %s: %s", qPrintable(m_databaseName),
                         qPrintable(q.lastError().text()));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(maintenance);
    m_serverDatabaseCreated = false;
}

QSqlDatabase TestDatabase::addConnection(const QString &name)
{
    // Any earlier connection of the same name is closed first, so addDatabase can register the
    // name again.
    quelt::db::DatabaseConnection::close(name);
    QSqlDatabase db;
    if (m_engine == QLatin1String("QSQLITE")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_databaseName);
    } else if (m_engine == QLatin1String("QPSQL")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(pgHost());
        db.setPort(pgPort());
        db.setUserName(pgUser());
        db.setPassword(pgPassword());
        db.setDatabaseName(m_databaseName);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;")
                               .arg(pgHost())
                               .arg(pgPort())
                               .arg(m_databaseName, pgUser(), quelt::db::DatabaseConnection::odbcValue(pgPassword())));
    }
    quelt::db::DatabaseConnection::configure(db);
    // Each name is kept once, so the destructor closes it a single time however often it is added
    // again.
    if (!m_connections.contains(name))
        m_connections.append(name);
    return db;
}

bool TestDatabase::open()
{
    if (m_engine == QLatin1String("QSQLITE")) {
        // The temporary folder is held in m_dir, so the SQLite file exists until the instance is
        // destroyed.
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("cannot make a temporary folder");
            return false;
        }
        m_databaseName = m_dir->filePath(QStringLiteral("quelt.sqlite"));
    } else if (m_engine == QLatin1String("QPSQL") || m_engine == QLatin1String("QODBC")) {
        if (!createServerDatabase())
            return false;
    } else {
        m_error = QStringLiteral("unknown engine ") + m_engine;
        return false;
    }

    QSqlDatabase db = addConnection(m_connectionName);
    if (!db.open()) {
        m_error = QStringLiteral("open %1: %2").arg(m_engine, db.lastError().text());
        return false;
    }
    quelt::db::DatabaseConnection::configureOpened(db);
    if (m_installSchema) {
        try {
            // The script comes from the db folder of the source tree and is named for the engine,
            // so QPSQL and QODBC share the PostgreSQL script.
            quelt::db::SchemaInstaller::install(
                db,
                QDir(sourceDir())
                    .filePath(QStringLiteral("db/") + quelt::db::SchemaInstaller::scriptFileName(dbEngine())));
        } catch (const std::exception &e) {
            m_error = QStringLiteral("schema: ") + exceptionText(e);
            return false;
        }
    }
    return true;
}

QSqlDatabase TestDatabase::db() const
{
    // Looks up the main connection without opening it; before open() has added it, this returns an
    // invalid database.
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlDatabase TestDatabase::openConnection(const QString &name)
{
    QSqlDatabase db = addConnection(name);
    // A failure only produces a warning; the connection returned is then not open, and
    // configureOpened is skipped.
    if (!db.open())
        qWarning("TestDatabase: cannot open %s: %s", qPrintable(name), qPrintable(db.lastError().text()));
    else
        quelt::db::DatabaseConnection::configureOpened(db);
    return db;
}

quelt::QueltDbSettings TestDatabase::settings() const
{
    quelt::QueltDbSettings s;
    if (m_engine == QLatin1String("QSQLITE")) {
        s.driver = QStringLiteral("SQLite");
        s.serverName.clear();
    } else {
        s.driver = QStringLiteral("PostgreSQL");
        s.serverName = QStringLiteral("%1:%2").arg(pgHost()).arg(pgPort());
        s.userName = pgUser();
        s.password = pgPassword();
    }
    s.databaseName = m_databaseName;
    return s;
}

QString TestDatabase::writeIni(const QString &folder) const
{
    const quelt::QueltDbSettings s = settings();
    const QString path = QDir(folder).filePath(QString::fromLatin1(quelt::QueltDbSettings::FileName));
    QFile file(path);
    // Lines end in CRLF. ServerName and the user lines are written only when set, so a SQLite file
    // holds just Driver and DatabaseName. The path is returned even when the file could not be
    // written.
    if (file.open(QIODevice::WriteOnly)) {
        QString text
            = QStringLiteral("[QueltDatabase]\r\nDriver=%1\r\nDatabaseName=%2\r\n").arg(s.driver, s.databaseName);
        if (!s.serverName.isEmpty())
            text += QStringLiteral("ServerName=%1\r\n").arg(s.serverName);
        if (!s.userName.isEmpty())
            text += QStringLiteral("UserName=%1\r\nPassword=%2\r\n").arg(s.userName, s.password);
        file.write(text.toUtf8());
    }
    return path;
}

QString TestDatabase::exec(const QString &sql) const
{
    return execSql(db(), sql);
}

QString execSql(QSqlDatabase db, const QString &sql, const QVariantMap &values)
{
    QSqlQuery q(db);
    if (values.isEmpty()) {
        // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
        if (!q.exec(sql))
            return q.lastError().text().isEmpty() ? QStringLiteral("failed") : q.lastError().text();
        // Any result rows are read through and discarded; an empty string means the statement
        // succeeded.
        while (q.next()) {}
        return {};
    }
    if (!q.prepare(sql))
        return q.lastError().text().isEmpty() ? QStringLiteral("cannot prepare") : q.lastError().text();
    const quelt::db::SqlDialect dialect = quelt::db::SqlDialect::forDatabase(db);
    // Each key gets a colon in front, so a key id binds :id. Binding goes through the dialect of
    // the connection's engine.
    for (auto it = values.begin(); it != values.end(); ++it)
        dialect.bind(q, QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        return q.lastError().text().isEmpty() ? QStringLiteral("failed") : q.lastError().text();
    while (q.next()) {}
    return {};
}

QString valueOf(QSqlDatabase db, const QString &sql, const QVariantMap &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return QStringLiteral("<error>");
    const quelt::db::SqlDialect dialect = quelt::db::SqlDialect::forDatabase(db);
    for (auto it = values.begin(); it != values.end(); ++it)
        dialect.bind(q, QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        return QStringLiteral("<error>");
    if (!q.next())
        return QStringLiteral("<none>");
    const QVariant v = q.value(0);
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

void addEngineRows(bool withOdbc)
{
    // Adds the engine column that the TestDatabase constructor takes. The ODBC row is added only
    // when asked for.
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("QSQLITE");
    QTest::newRow("postgresql") << QStringLiteral("QPSQL");
    if (withOdbc)
        QTest::newRow("odbc") << QStringLiteral("QODBC");
}

} // namespace quelt::test
