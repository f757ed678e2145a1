#include "StagingRun.h"

#include "Schema.h"
#include "SqlDialect.h"
#include "StagingTables.h"
#include "Transaction.h"

#include "core/common/Clock.h"

#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariantList>

#include <optional>

namespace quelt::db {

namespace {

namespace column = schema::column;

// The first key of PostgreSQL's two-key advisory locks that name a run ("QULT"); the department
// locks of the totals step use the one-key form, so the two never meet.
constexpr int RunLockSpace = 0x51554C54;

const QStringList StagingTableNames = {schema::InputData, schema::MachineInputData, schema::StandAloneData};

// Keys of this program's runs whose rows were left behind when they ended (their delete failed).
QMutex endedRunsMutex;
QSet<int> endedRunsWithRows;

QString sqlServerResource(int key)
{
    return QStringLiteral("QueltStagingRun:%1").arg(key);
}

// Runs a statement with its values bound in order; returns the rows it changed. Throws DbError.
int run(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    prepare(query, sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    exec(query);
    const int changed = query.numRowsAffected();
    while (query.isSelect() && query.next()) {}
    return changed;
}

// The first value of the first row of a query. Throws DbError.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    prepare(query, sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    exec(query);
    QVariant value;
    if (query.next())
        value = query.value(0);
    while (query.next()) {}
    return value;
}

DbEngine engineOf(const QSqlDatabase &db)
{
    return SqlDialect::forDatabase(db).engine();
}

// Takes the lock that tells other connections the run lives; false when it is not granted.
bool holdLiveLock(QSqlDatabase db, int key)
{
    switch (engineOf(db)) {
    case DbEngine::PostgreSql:
        return scalar(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {RunLockSpace, key}).toBool();
    case DbEngine::SqlServer:
        return scalar(db,
                      QStringLiteral("DECLARE @result INT; "
                                     "EXEC @result = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', "
                                     "@LockOwner = 'Session', @LockTimeout = 0; SELECT @result"),
                      {sqlServerResource(key)})
                   .toInt()
            >= 0;
    case DbEngine::Sqlite:
        return true; // the lease in the registration row says it
    }
    return true;
}

void releaseLiveLock(QSqlDatabase db, int key)
{
    switch (engineOf(db)) {
    case DbEngine::PostgreSql:
        scalar(db, QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {RunLockSpace, key});
        return;
    case DbEngine::SqlServer:
        run(db, QStringLiteral("EXEC sp_releaseapplock @Resource = ?, @LockOwner = 'Session'"),
            {sqlServerResource(key)});
        return;
    case DbEngine::Sqlite:
        return;
    }
}

// Deletes the rows of a run (condition on RunKey given) from the three staging tables.
void deleteStagedRows(QSqlDatabase db, int key)
{
    Transaction transaction(db);
    for (const QString &table : StagingTableNames)
        run(db, QStringLiteral("DELETE FROM %1 WHERE RunKey = ?").arg(table), {key});
    run(db, QStringLiteral("DELETE FROM StagingRuns WHERE RunKey = ?"), {key});
    transaction.commit();
}

} // namespace

StagingSchemaOutdated::StagingSchemaOutdated()
    : DbError(QStringLiteral("The staging tables have no RunKey column"))
{
}

StagingRun::StagingRun(QSqlDatabase db, int departmentId, const Clock &clock)
    : m_db(std::move(db))
    , m_departmentId(departmentId)
    , m_clock(clock)
{
}

StagingRun::~StagingRun()
{
    try {
        end();
    } catch (const std::exception &) {
        // The rows wait for the program's exit (clearEndedRuns); nobody can be told from here.
    }
}

bool StagingRun::schemaHasRunKeys(QSqlDatabase db)
{
    if (!SqlDialect::forDatabase(db).tableExists(db, schema::StagingRuns))
        return false;
    return Savepoint::tolerate(db, [&] {
        for (const QString &table : StagingTableNames)
            scalar(db, QStringLiteral("SELECT RunKey FROM %1 WHERE 1 = 0").arg(table));
        return true;
    });
}

std::unique_ptr<StagingRun> StagingRun::begin(QSqlDatabase db, int departmentId, const Clock &clock)
{
    if (!schemaHasRunKeys(db))
        throw StagingSchemaOutdated();
    std::unique_ptr<StagingRun> staging(new StagingRun(db, departmentId, clock));
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    const QVariant lease = dialect.engine() == DbEngine::Sqlite ? QVariant(clock.now().toMSecsSinceEpoch() + LeaseMs)
                                                                : QVariant(QMetaType(QMetaType::LongLong));
    staging->m_key = int(dialect.insertReturningKey(db, schema::StagingRuns,
                                                    {column::DepartmentID, QStringLiteral("LeaseExpires")},
                                                    {departmentId, lease}, column::RunKey));
    if (!holdLiveLock(db, staging->m_key)) {
        run(db, QStringLiteral("DELETE FROM StagingRuns WHERE RunKey = ?"), {staging->m_key});
        throw DbError(QStringLiteral("The lock of staging run %1 was not granted").arg(staging->m_key));
    }
    // A thread without an event loop (a test's second workstation) renews by calling renew().
    if (dialect.engine() == DbEngine::Sqlite && QThread::currentThread()->eventDispatcher()) {
        staging->m_renewal = std::make_unique<QTimer>();
        staging->m_renewal->setInterval(RenewEveryMs);
        QObject::connect(staging->m_renewal.get(), &QTimer::timeout, staging->m_renewal.get(),
                         [raw = staging.get()] { raw->renew(); });
        staging->m_renewal->start();
    }
    return staging;
}

void StagingRun::renew()
{
    if (m_ended || engineOf(m_db) != DbEngine::Sqlite || Transaction::isOpen(m_db))
        return;
    try {
        run(m_db, QStringLiteral("UPDATE StagingRuns SET LeaseExpires = ? WHERE RunKey = ?"),
            {m_clock.now().toMSecsSinceEpoch() + LeaseMs, m_key});
    } catch (const std::exception &) {
        // Busy or gone for a moment: the lease still has time, and the next tick tries again.
    }
}

bool StagingRun::isAlive(QSqlDatabase db, int key, qint64 nowMs)
{
    switch (engineOf(db)) {
    case DbEngine::PostgreSql:
        // Granted only when no session holds it: then the run's session has ended.
        if (!scalar(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {RunLockSpace, key}).toBool())
            return true;
        scalar(db, QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {RunLockSpace, key});
        return false;
    case DbEngine::SqlServer:
        return scalar(db, QStringLiteral("SELECT APPLOCK_TEST('public', ?, 'Exclusive', 'Session')"),
                      {sqlServerResource(key)})
                   .toInt()
            == 0;
    case DbEngine::Sqlite: {
        // No row: another run has taken its rows over.
        const QVariant lease
            = scalar(db, QStringLiteral("SELECT LeaseExpires FROM StagingRuns WHERE RunKey = ?"), {key});
        return !lease.isNull() && lease.toLongLong() > nowMs;
    }
    }
    return false;
}

int StagingRun::adoptLeftovers()
{
    // On SQLite the write lock from the start: no lease can be renewed between the check and the take.
    Transaction transaction(m_db, Transaction::Intent::Writes);
    const QVariantList department{m_departmentId, m_key};
    QStringList sources{QStringLiteral("SELECT RunKey FROM StagingRuns WHERE DepartmentID = ? AND RunKey <> ?")};
    QVariantList values = department;
    for (const QString &table : StagingTableNames) {
        sources << QStringLiteral("SELECT RunKey FROM %1 WHERE DepartmentID = ? AND (RunKey IS NULL OR RunKey <> ?)")
                       .arg(table);
        values << department;
    }
    QList<std::optional<int>> candidates;
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        prepare(query, sources.join(QLatin1String(" UNION ")));
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        exec(query);
        while (query.next())
            candidates << (query.value(0).isNull() ? std::nullopt : std::optional<int>(query.value(0).toInt()));
    }

    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const QString copied = StagingTables::standAloneColumns().join(QLatin1String(", "));
    int taken = 0;
    for (const std::optional<int> &key : std::as_const(candidates)) {
        if (key && isAlive(m_db, *key, now))
            continue;
        const QString which = key ? QStringLiteral("RunKey = ?") : QStringLiteral("RunKey IS NULL");
        QVariantList bound{m_departmentId};
        if (key)
            bound << *key;
        for (const QString &table : {schema::InputData, schema::MachineInputData})
            taken
                += run(m_db, QStringLiteral("UPDATE %1 SET RunKey = ? WHERE DepartmentID = ? AND %2").arg(table, which),
                       QVariantList{m_key} + bound);
        // Typed readings that may not have reached InputData: staged from here (twice is harmless).
        taken += run(m_db,
                     QStringLiteral("INSERT INTO InputData (%1, RunKey) SELECT %1, ? FROM StandAloneData "
                                    "WHERE DepartmentID = ? AND %2")
                         .arg(copied, which),
                     QVariantList{m_key} + bound);
        run(m_db, QStringLiteral("DELETE FROM StandAloneData WHERE DepartmentID = ? AND %1").arg(which), bound);
        if (key)
            run(m_db, QStringLiteral("DELETE FROM StagingRuns WHERE RunKey = ?"), {*key});
    }
    transaction.commit();
    return taken;
}

bool StagingRun::holdsItsRows()
{
    return scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM StagingRuns WHERE RunKey = ?"), {m_key}).toInt() > 0;
}

void StagingRun::discardRows()
{
    Transaction transaction(m_db);
    for (const QString &table : StagingTableNames)
        run(m_db, QStringLiteral("DELETE FROM %1 WHERE RunKey = ?").arg(table), {m_key});
    transaction.commit();
}

void StagingRun::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_renewal.reset();
    std::optional<DbError> failure;
    try {
        deleteStagedRows(m_db, m_key);
    } catch (const DbError &e) {
        failure = e;
        QMutexLocker lock(&endedRunsMutex);
        endedRunsWithRows.insert(m_key);
    }
    try {
        releaseLiveLock(m_db, m_key);
    } catch (const DbError &e) {
        // The session's end releases it.
        if (!failure)
            failure = e;
    }
    if (failure)
        throw *failure;
}

void StagingRun::clearEndedRuns(QSqlDatabase db)
{
    QSet<int> keys;
    {
        QMutexLocker lock(&endedRunsMutex);
        keys = endedRunsWithRows;
    }
    for (int key : std::as_const(keys)) {
        deleteStagedRows(db, key);
        QMutexLocker lock(&endedRunsMutex);
        endedRunsWithRows.remove(key);
    }
}

} // namespace quelt::db
