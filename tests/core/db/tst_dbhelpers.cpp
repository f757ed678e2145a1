// The database helpers on each engine: naive date-times, the dialect, generated keys, transactions
// and savepoints, exact money, the schema installer.
#include "core/db/BatchUpdate.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/PgCopy.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/SqlDialect.h"
#include "core/db/StatementParameters.h"
#include "core/db/Transaction.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::db;
using quelt::test::TestDatabase;

namespace {

// Returns -1 when the query fails or yields no row, so a broken query fails the comparison in the
// test instead of passing with a stale value. The table name is pasted into the SQL text, so
// callers pass only literal table names.
int count(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Goes through the project's prepare and exec helpers, so any error is handled by them; no return
// value is checked here.
void insertDepartment(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    prepare(q, QStringLiteral("INSERT INTO Departments (Name) VALUES (:name)"));
    q.bindValue(QStringLiteral(":name"), name);
    exec(q);
}

} // namespace

// Each slot with a matching _data slot runs once per data row, reading the engine name with
// QFETCH. The slots after moneyIsExact, except copyInPieces and those with their own _data, run
// once without an engine.
class tst_DbHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // addEngineRows fills the "engine" column that the test then reads with QFETCH; the same call
    // is used for every engine-dependent test.
    void naiveDateTimes_data() { quelt::test::addEngineRows(true); }
    void naiveDateTimes();
    void serverNow_data() { quelt::test::addEngineRows(true); }
    void serverNow();
    void dialectExpressions_data() { quelt::test::addEngineRows(true); }
    void dialectExpressions();
    void generatedKeysAndObjects_data() { quelt::test::addEngineRows(true); }
    void generatedKeysAndObjects();
    void transactions_data() { quelt::test::addEngineRows(true); }
    void transactions();
    void batchUpdate_data() { quelt::test::addEngineRows(true); }
    void batchUpdate();
    // Has its own rows because it runs only on PostgreSQL and varies which row is refused, not the
    // engine.
    void copyInPieces_data();
    void copyInPieces();
    void savepointKeepsTransactionUsable_data() { quelt::test::addEngineRows(true); }
    void savepointKeepsTransactionUsable();
    void moneyIsExact_data() { quelt::test::addEngineRows(true); }
    void moneyIsExact();

    void moneyText_data();
    void moneyText();
    void moneyOverflow();
    void parameterNames_data();
    void parameterNames();
    void splitStatements();
    void installerForSettings();
    void connectionFailures();
};

// Writes six date-times and one null through the dialect, then reads them back in insert order.
// Date, time and the whole value are compared separately, so a failure shows which part changed on
// the way through the engine.
void tst_DbHelpers::naiveDateTimes()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();
    // Every bind in this test goes through the dialect, so date-times get the engine-specific
    // conversion on the way in.
    const SqlDialect dialect = SqlDialect::forDatabase(db);

    // Ordinary values, milliseconds, the spring-forward gap and the autumn repeat of central
    // Europe (the suite also runs under TZ=Europe/Berlin), a leap day and the turn of a year.
    const QList<QDateTime> values = {
        naiveDateTime(QDate(2024, 1, 15), QTime(8, 30, 0)),
        naiveDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)),
        naiveDateTime(QDate(2024, 3, 31), QTime(2, 30, 0)),
        naiveDateTime(QDate(2024, 10, 27), QTime(2, 30, 0, 5)),
        naiveDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)),
        // A local QDateTime inside the gap is invalid in Berlin, but keeps its wall clock.
        toNaive(QDateTime(QDate(2025, 3, 30), QTime(2, 15, 0))),
    };
    // Serial numbers S0 to S5 follow the list index, so a later query can identify values.at(1) by
    // the name S1.
    for (int i = 0; i < values.size(); ++i) {
        QSqlQuery q(db);
        prepare(q,
                QStringLiteral("INSERT INTO InputData (DepartmentID, SerialNumber, ReadingDate) VALUES (1, :s, :d)"));
        dialect.bind(q, QStringLiteral(":s"), QStringLiteral("S%1").arg(i));
        dialect.bind(q, QStringLiteral(":d"), values.at(i));
        exec(q);
    }
    {
        // A default QDateTime is null; the bind has to store SQL NULL, which is checked once the
        // six real values have been read. The serial text 'NULL' is only a label.
        QSqlQuery q(db);
        prepare(
            q,
            QStringLiteral("INSERT INTO InputData (DepartmentID, SerialNumber, ReadingDate) VALUES (1, 'NULL', :d)"));
        dialect.bind(q, QStringLiteral(":d"), QDateTime());
        exec(q);
    }

    QSqlQuery q(db);
    // Ordering by the generated key gives insert order, as long as the key grows with each insert,
    // which the generated-keys test also checks.
    exec(q, QStringLiteral("SELECT SerialNumber, ReadingDate FROM InputData ORDER BY InputDataID"));
    for (const QDateTime &expected : values) {
        QVERIFY(q.next());
        const QDateTime read = readDateTime(q.value(1));
        QCOMPARE(read.date(), expected.date());
        QCOMPARE(read.time(), expected.time());
        // QDateTime equality compares the instant, so a value read back with a different time spec
        // can fail here even when date and time match.
        QCOMPARE(read, expected);
    }
    // The row after the six values is the one written with a null date-time.
    QVERIFY(q.next());
    QVERIFY(readDateTime(q.value(1)).isNull());

    // Comparisons on the server use the same naive values: strictly later than the gap reading.
    prepare(q, QStringLiteral("SELECT COUNT(*) FROM InputData WHERE ReadingDate > :d"));
    // values.at(2) is 2024-03-31 02:30; only the October, December and 2025 readings are later,
    // giving 3. The NULL row drops out because a comparison with NULL is not true.
    dialect.bind(q, QStringLiteral(":d"), values.at(2));
    exec(q);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    prepare(q, QStringLiteral("SELECT SerialNumber FROM InputData WHERE ReadingDate = :d"));
    // Equality on a value with 123 ms finds S1 only if milliseconds survive both storage and the
    // comparison on the server.
    dialect.bind(q, QStringLiteral(":d"), values.at(1));
    exec(q);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("S1"));
}

void tst_DbHelpers::serverNow()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();
    const SqlDialect dialect = SqlDialect::forDatabase(db);

    // A two-second margin on each side of the insert absorbs clock granularity and the time the
    // statement takes.
    const QDateTime before = toNaive(QDateTime::currentDateTime()).addSecs(-2);
    // dialect.currentDateTime() is SQL text pasted into the statement, so the value is computed by
    // the server, not by this process.
    QSqlQuery q(db);
    // The server's "now" fits the column (on SQLite it must have the program's own text form).
    exec(q,
         QStringLiteral("INSERT INTO BillingHistory (AccountCode, DepartmentID, BillingDate) VALUES ('1', 1, %1)")
             .arg(dialect.currentDateTime()));
    const QDateTime after = toNaive(QDateTime::currentDateTime()).addSecs(2);
    exec(q, QStringLiteral("SELECT BillingDate FROM BillingHistory"));
    QVERIFY(q.next());
    const QDateTime now = readDateTime(q.value(0));
    // SQLite runs inside this process, so its "now" must fall within the window. Other servers are
    // only required to give a valid value within 54000 seconds.
    if (engine == QLatin1String("QSQLITE")) {
        QVERIFY2(now >= before && now <= after, qPrintable(now.toString(Qt::ISODateWithMs)));
    } else {
        // The test server's clock is this machine's, its zone may differ from the test's TZ.
        QVERIFY2(now.isValid() && qAbs(now.secsTo(before)) < 15 * 3600, qPrintable(now.toString(Qt::ISODateWithMs)));
    }
    prepare(q, QStringLiteral("SELECT COUNT(*) FROM BillingHistory WHERE BillingDate > :d"));
    // Binding the value just read, minus 1 ms, and counting strictly later rows gives 1 only if
    // the value read back binds back to the stored instant.
    dialect.bind(q, QStringLiteral(":d"), now.addMSecs(-1));
    exec(q);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void tst_DbHelpers::dialectExpressions()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    // The dialect has to recognise the same engine as the test database; isOdbc is true only on
    // the QODBC row.
    QCOMPARE(dialect.engine(), quelt::DbEngine(tdb.dbEngine()));
    QCOMPARE(dialect.isOdbc(), engine == QLatin1String("QODBC"));

    QSqlQuery q(db);
    prepare(
        q,
        QStringLiteral(
            "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName, DeviceName, StandAlone, DateLastCollected) "
            "VALUES (1, :s, :m, :n, :f, :d)"));
    dialect.bind(q, QStringLiteral(":s"), QStringLiteral("S1"));
    dialect.bind(q, QStringLiteral(":m"), QStringLiteral("MX"));
    // A QVariant typed as QString but holding no value is a typed null, so DeviceName is stored as
    // NULL.
    dialect.bind(q, QStringLiteral(":n"), QVariant(QMetaType(QMetaType::QString)));
    dialect.bind(q, QStringLiteral(":f"), true);
    dialect.bind(q, QStringLiteral(":d"), naiveDateTime(QDate(2023, 11, 5), QTime(1, 2, 3)));
    exec(q);
    // S2 leaves ModelName, DeviceName and DateLastCollected out and differs from S1 only in the
    // flag value.
    prepare(q, QStringLiteral("INSERT INTO Machines (DepartmentID, SerialNumber, StandAlone) VALUES (1, 'S2', :f)"));
    dialect.bind(q, QStringLiteral(":f"), false);
    exec(q);

    exec(q,
         QStringLiteral("SELECT %1, %2, StandAlone FROM Machines WHERE StandAlone = %3")
             .arg(dialect.month(QStringLiteral("DateLastCollected")), dialect.year(QStringLiteral("DateLastCollected")),
                  dialect.flag(true)));
    // flag(true) in the WHERE clause must match only S1. The month and year expressions applied to
    // the bound 2023-11-05 give 11 and 2023.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 11);
    QCOMPARE(q.value(1).toInt(), 2023);
    QVERIFY(q.value(2).toBool());
    QVERIFY(!q.next());
    exec(
        q,
        QStringLiteral("SELECT SerialNumber, StandAlone FROM Machines WHERE StandAlone = %1").arg(dialect.flag(false)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("S2"));
    QVERIFY(!q.value(1).toBool());

    // Column names come back in their own spelling.
    exec(q, QStringLiteral("SELECT DepartmentID, SerialNumber, CumulativeTotalPagesBw FROM Clicks"));
    // canonicalName maps a field name, in whatever case the driver reports it, back to the schema
    // spelling. A name it does not know is returned unchanged.
    const QSqlRecord record = q.record();
    QCOMPARE(SqlDialect::canonicalName(record.fieldName(0)), QStringLiteral("DepartmentID"));
    QCOMPARE(SqlDialect::canonicalName(record.fieldName(2)), QStringLiteral("CumulativeTotalPagesBw"));
    QCOMPARE(SqlDialect::canonicalName(QStringLiteral("unknownthing")), QStringLiteral("unknownthing"));
}

void tst_DbHelpers::generatedKeysAndObjects()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();
    const SqlDialect dialect = SqlDialect::forDatabase(db);

    // Column names and values are parallel lists. The call returns the value that the named key
    // column received.
    const qint64 first = dialect.insertReturningKey(db, QStringLiteral("Departments"), {QStringLiteral("Name")},
                                                    {QStringLiteral("One")}, QStringLiteral("DepartmentID"));
    const qint64 second = dialect.insertReturningKey(
        db, QStringLiteral("Departments"), {QStringLiteral("Name"), QStringLiteral("DefaultChargeBW")},
        {QStringLiteral("Two"), Money::parse("0.01")->toVariant()}, QStringLiteral("DepartmentID"));
    QVERIFY(first > 0);
    // The second key is above the first, which the tests that read rows ordered by key depend on.
    QVERIFY(second > first);
    QSqlQuery q(db);
    prepare(q, QStringLiteral("SELECT Name FROM Departments WHERE DepartmentID = :id"));
    q.bindValue(QStringLiteral(":id"), second);
    exec(q);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Two"));
    // A refused insert throws with the server's message.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             dialect.insertReturningKey(db, QStringLiteral("Departments"), {QStringLiteral("Name")},
                                                        {QString(51, QLatin1Char('x'))},
                                                        QStringLiteral("DepartmentID")));

    // Table lookup ignores case and tells tables and views apart: ExportClicks is found only as a
    // view.
    QVERIFY(dialect.tableExists(db, QStringLiteral("Departments")));
    QVERIFY(dialect.tableExists(db, QStringLiteral("departments")));
    QVERIFY(!dialect.viewExists(db, QStringLiteral("Departments")));
    QVERIFY(dialect.viewExists(db, QStringLiteral("ExportClicks")));
    QVERIFY(!dialect.tableExists(db, QStringLiteral("ExportClicks")));
    QVERIFY(!dialect.tableExists(db, QStringLiteral("NoSuchTable")));
    QVERIFY(SchemaInstaller::isInstalled(db));
}

void tst_DbHelpers::transactions()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    {
        // Work is kept only by an explicit commit(). The next block shows that destroying the
        // object without commit() rolls the work back, leaving one row.
        Transaction t(db);
        insertDepartment(db, QStringLiteral("kept"));
        t.commit();
    }
    {
        Transaction t(db);
        insertDepartment(db, QStringLiteral("dropped by the destructor"));
    }
    QCOMPARE(count(db, "Departments"), 1);
    // Once every Transaction object has gone, none is left open on the connection.
    QVERIFY(!Transaction::isOpen(db));

    {
        // A Transaction opened while another is active is nested. Its rollback undoes only its own
        // insert, and its commit hands its work to the outer transaction.
        Transaction outer(db);
        insertDepartment(db, QStringLiteral("outer"));
        {
            Transaction inner(db);
            QVERIFY(inner.isNested());
            insertDepartment(db, QStringLiteral("inner, rolled back"));
            inner.rollback();
        }
        {
            Transaction inner(db);
            insertDepartment(db, QStringLiteral("inner, committed"));
            inner.commit();
        }
        outer.commit();
    }
    // kept, outer and "inner, committed" give 3; the rolled-back inner insert is not counted.
    QCOMPARE(count(db, "Departments"), 3);
    {
        // The outer transaction is destroyed without commit, so the inner commit is undone with it
        // and the count stays at 3.
        Transaction outer(db);
        {
            Transaction inner(db);
            insertDepartment(db, QStringLiteral("inner committed, outer rolled back"));
            inner.commit();
        }
    }
    QCOMPARE(count(db, "Departments"), 3);
    QVERIFY(!Transaction::isOpen(db));
}

// Rows updated two per statement (so a full and a shorter last batch), with integers, texts, NULL
// and date-times; a batch naming a row that is not there fails.
void tst_DbHelpers::batchUpdate()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    // The generated department key becomes part of the match key for every batch row.
    const qint64 department = dialect.insertReturningKey(db, QStringLiteral("Departments"), {QStringLiteral("Name")},
                                                         {QStringLiteral("D")}, QStringLiteral("DepartmentID"));
    // Three machines start with DeviceName 'old'; each pass of the loop below has to overwrite all
    // of them.
    for (const char *serial : {"S1", "S2", "S3"}) {
        QSqlQuery q(db);
        prepare(q,
                QStringLiteral("INSERT INTO Machines (DepartmentID, SerialNumber, DeviceName) VALUES (:d, :s, 'old')"));
        q.bindValue(QStringLiteral(":d"), department);
        q.bindValue(QStringLiteral(":s"), QLatin1String(serial));
        exec(q);
    }
    using Type = BatchUpdate::Type;
    // The set columns come first and the key columns last, so set(i) uses indices 0
    // DateLastCollected, 1 DeviceName, 2 ClickChargeBW, 3 DepartmentID, 4 SerialNumber.
    auto update = [&](int rowsPerBatch) {
        return std::make_unique<BatchUpdate>(
            db, QStringLiteral("Machines"),
            std::vector<BatchUpdate::Column>{{QStringLiteral("DateLastCollected"), Type::DateTime},
                                             {QStringLiteral("DeviceName"), Type::Text},
                                             {QStringLiteral("ClickChargeBW"), Type::Integer}},
            std::vector<BatchUpdate::Column>{{QStringLiteral("DepartmentID"), Type::Integer},
                                             {QStringLiteral("SerialNumber"), Type::Text}},
            rowsPerBatch);
    };
    // The time falls in the spring-forward gap of 2024-03-31 and carries 250 ms, so both the gap
    // and the milliseconds have to survive the batch path.
    const QDateTime date = naiveDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 250));
    // Batches of two rows, and the engine's own size (on PostgreSQL a copy of all rows).
    for (const int rowsPerBatch : {2, 0}) {
        {
            Transaction t(db);
            auto batch = update(rowsPerBatch);
            // S1's text holds a quote, tabs, a backslash-N and a newline, all special in SQL
            // literals or in PostgreSQL COPY text. ClickChargeBW is 9 on the first pass and 7 on
            // the second, so the second pass visibly replaces the first. S2 is all NULL, and S3's
            // empty string must stay empty, not become NULL.
            const QList<QVariantList> rows = {
                {date, QStringLiteral("new 'one'\t\\N\ttab\nline"), 7 + rowsPerBatch, department, QStringLiteral("S1")},
                {dialect.dateTimeValue(QDateTime()), QString(), QVariant(QMetaType(QMetaType::Int)), department,
                 QStringLiteral("S2")},
                {date, QStringLiteral(""), 9, department, QStringLiteral("S3")}};
            for (const QVariantList &row : rows) {
                // Only raw QDateTime values are converted through dateTimeValue. S2's null date
                // has already been converted when the row list is built.
                for (int i = 0; i < row.size(); ++i)
                    batch->set(i,
                               row[i].typeId() == QMetaType::QDateTime ? dialect.dateTimeValue(row[i].toDateTime())
                                                                       : row[i]);
                // With two rows per batch, the second endRow completes a full batch and sends it.
                // S3 waits in a partial batch.
                batch->endRow();
            }
            // flush sends the last partial batch; it has to come before commit, or those rows are
            // missing.
            batch->flush();
            t.commit();
        }
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "SELECT SerialNumber, DateLastCollected, DeviceName, ClickChargeBW FROM Machines ORDER BY SerialNumber")));
        QStringList seen;
        // Null text and integer columns print as "NULL". A null date-time prints as an empty
        // string, which is why S2 expects "S2||NULL|NULL".
        while (q.next())
            seen << QStringLiteral("%1|%2|%3|%4")
                        .arg(q.value(0).toString(), readDateTime(q.value(1)).toString(Qt::ISODateWithMs),
                             q.value(2).isNull() ? QStringLiteral("NULL") : q.value(2).toString(),
                             q.value(3).isNull() ? QStringLiteral("NULL") : QString::number(q.value(3).toDouble()));
        // The "Z" suffix means readDateTime returns a UTC-spec QDateTime; Qt::ISODateWithMs
        // appends it for UTC values.
        QCOMPARE(seen,
                 (QStringList{
                     QStringLiteral("S1|2024-03-31T02:30:15.250Z|new 'one'\t\\N\ttab\nline|%1").arg(7 + rowsPerBatch),
                     QStringLiteral("S2||NULL|NULL"), QStringLiteral("S3|2024-03-31T02:30:15.250Z||9")}));

        // A row that is not there fails the batch that names it.
        Transaction t(db);
        // This transaction is never committed, so it rolls back when the loop body ends and the
        // next pass starts from the verified rows.
        auto batch = update(rowsPerBatch);
        QVariantList row{dialect.dateTimeValue(date), QStringLiteral("x"), 1, department, QStringLiteral("S1")};
        for (int i = 0; i < row.size(); ++i)
            batch->set(i, row[i]);
        batch->endRow();
        // Only SerialNumber changes, to S9, which has no row in this department; the other values
        // are those just set.
        row.last() = QStringLiteral("S9");
        for (int i = 0; i < row.size(); ++i)
            batch->set(i, row[i]);
        // With two rows per batch the failure can appear at the second endRow; with the engine's
        // own size it appears by flush. The lambda covers both.
        auto finish = [&] {
            batch->endRow(); // runs a full batch
            batch->flush();
        };
        QVERIFY_THROWS_EXCEPTION(DbError, finish());
    }
}

void tst_DbHelpers::copyInPieces_data()
{
    // Row 3 falls in the first piece, 170 in a later one and 199 is the very last row.
    QTest::addColumn<int>("refusedRow"); // -1: none
    QTest::newRow("all taken") << -1;
    QTest::newRow("refused in the first piece") << 3;
    QTest::newRow("refused in a later piece") << 170;
    QTest::newRow("refused in the last row") << 199;
}

// Pieces go out while the next is gathered: a refusal surfaces by the end, the rows already sent
// count, and the connection is free for other statements after settle() and after a failure.
void tst_DbHelpers::copyInPieces()
{
    QFETCH(int, refusedRow);
    QUELT_TEST_DATABASE(tdb, QStringLiteral("QPSQL"));
    QSqlDatabase db = tdb.db();
    Transaction t(db);
    // The libpq handle belongs to the same session as db, so the temporary table, the transaction
    // and the COPY all share one connection.
    PGconn *conn = PgConnection::handle(db);
    QVERIFY(conn);
    // code is VARCHAR(3): "ok" fits and "long" has four characters, so only the chosen row is
    // refused.
    PgConnection::exec(conn, QStringLiteral("CREATE TEMPORARY TABLE copied (n INTEGER, code VARCHAR(3))"));
    // Runs an ordinary Qt query on the same connection; while a COPY is still pending on it, this
    // query cannot succeed.
    auto freeForOthers = [&] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Departments")) && q.next();
    };
    const int rows = 200;
    // From row 100 on, a row such as "150\tok\n" takes 7 bytes, so the 256-byte piece holds about
    // 36 rows.
    PgCopy copy(conn, QStringLiteral("COPY copied (n, code) FROM STDIN"), 256); // a piece every ~40 rows
    auto run = [&] {
        for (int r = 0; r < rows; ++r) {
            // Fields are added in the order of the COPY column list, n then code, and endRow
            // closes each row.
            copy.add(qint64(r));
            copy.add(QVariant(r == refusedRow ? QStringLiteral("long") : QStringLiteral("ok")));
            copy.endRow();
            // settle() in the middle of the stream has to leave the connection usable for other
            // statements before more rows are added. The runtime_error thrown below is not a
            // DbError, so it fails the test instead of counting as the expected throw.
            if (r == 100) {
                copy.settle();
                if (!freeForOthers())
                    throw std::runtime_error("the connection is busy after settle()");
            }
        }
        // finish() returns the number of rows the server took, compared with 200 when nothing is
        // refused.
        return copy.finish();
    };
    if (refusedRow < 0) {
        QCOMPARE(run(), qint64(rows));
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, run());
        // After a failed COPY, PostgreSQL rejects every statement in the aborted transaction until
        // it is rolled back, so the rollback has to come before freeForOthers.
        t.rollback();
    }
    QVERIFY(freeForOthers());
}

void tst_DbHelpers::savepointKeepsTransactionUsable()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    Transaction t(db);
    insertDepartment(db, QStringLiteral("before"));
    // A statement that fails (here a DROP of something that is no table) is tolerated ...
    const bool dropped = Savepoint::tolerate(db, [&] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("DROP TABLE ExportClicks"));
    });
    QVERIFY(!dropped);
    // ... and the transaction goes on (PostgreSQL would refuse every further statement otherwise).
    insertDepartment(db, QStringLiteral("after"));
    // A DbError thrown after a write is caught. tolerate returns false and the "undone" insert is
    // rolled back to the savepoint, as the count below shows.
    const bool thrown = Savepoint::tolerate(db, [&] {
        insertDepartment(db, QStringLiteral("undone"));
        throw DbError(QStringLiteral("failure after a write"));
        return true;
    });
    QVERIFY(!thrown);
    // When the work succeeds, tolerate returns true and its insert stays part of the transaction.
    QVERIFY(Savepoint::tolerate(db, [&] {
        insertDepartment(db, QStringLiteral("kept"));
        return true;
    }));
    t.commit();
    // before, after and kept give 3; "undone" is gone.
    QCOMPARE(count(db, "Departments"), 3);
    QSqlQuery q(db);
    exec(q, QStringLiteral("SELECT COUNT(*) FROM Departments WHERE Name = 'undone'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);

    // Outside a transaction the work simply runs.
    QVERIFY(!Savepoint::tolerate(db, [&] {
        QSqlQuery drop(db);
        return drop.exec(QStringLiteral("DROP TABLE ExportClicks"));
    }));
    // Outside a transaction, tolerate simply returned the work's false, and the next statement
    // runs normally, bringing the count to 4.
    insertDepartment(db, QStringLiteral("no transaction"));
    QCOMPARE(count(db, "Departments"), 4);
}

void tst_DbHelpers::moneyIsExact()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();
    const SqlDialect dialect = SqlDialect::forDatabase(db);

    // The cases cover one unit of a cent, values with no exact binary form, a large amount with
    // four decimals, the smallest negative unit (-0.0001) and zero.
    const QStringList amounts = {"0.01", "0.1", "0.3", "12345678901.2345", "-0.0001", "0"};
    for (const QString &amount : amounts) {
        QSqlQuery q(db);
        prepare(q, QStringLiteral("INSERT INTO Departments (Name, DefaultChargeBW) VALUES (:n, :c)"));
        dialect.bind(q, QStringLiteral(":n"), amount);
        // The Name column holds the amount text, so the SUM query below can pick rows by their
        // amount.
        dialect.bind(q, QStringLiteral(":c"), Money::parse(amount)->toVariant());
        exec(q);
    }
    QSqlQuery q(db);
    exec(q, QStringLiteral("SELECT Name, DefaultChargeBW FROM Departments ORDER BY DepartmentID"));
    for (const QString &amount : amounts) {
        QVERIFY(q.next());
        // fromVariant and parse both return optionals, so an unreadable value fails the comparison
        // instead of becoming zero.
        QCOMPARE(Money::fromVariant(q.value(1)), Money::parse(amount));
    }
    // Ten pages of 0.1 plus twenty of 0.01 is exactly 1.2 (never 1.2000000000000002).
    exec(q, QStringLiteral("SELECT SUM(DefaultChargeBW) FROM Departments WHERE Name IN ('0.1', '0.3')"));
    QVERIFY(q.next());
    // 0.1 plus 0.3 summed on the server as DECIMAL has to read back as exactly 0.4.
    QCOMPARE(Money::fromVariant(q.value(0)), Money::parse("0.4"));
    // In integer units, 0.1 times 10 is 1.0 and 0.01 times 20 is 0.2, so the sum is exactly 1.2
    // with no binary rounding.
    QCOMPARE(Money::parse("0.1")->times(10) + Money::parse("0.01")->times(20), Money::parse("1.2"));
}

void tst_DbHelpers::moneyText_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    // fromVariant accepts text, a comma as decimal mark, exponents, integers and doubles. toString
    // always prints four decimals.
    QTest::newRow("text") << QVariant("12.3456") << true << "12.3456";
    QTest::newRow("postgres trailing zeros") << QVariant("0.010000") << true << "0.0100";
    QTest::newRow("comma") << QVariant("0,5") << true << "0.5000";
    QTest::newRow("negative") << QVariant("-3.2") << true << "-3.2000";
    QTest::newRow("integer") << QVariant(7) << true << "7.0000";
    // 0.1 + 0.2 as a double is slightly above 0.3, and reading it as money reduces it to 0.3000.
    QTest::newRow("sqlite double") << QVariant(0.1 + 0.2) << true << "0.3000";
    QTest::newRow("exponent") << QVariant("1e-2") << true << "0.0100";
    // Values read with more than four decimals are reduced to four, unlike typed input, which
    // parse refuses.
    QTest::newRow("read with more decimals") << QVariant("0.12344") << true << "0.1234";
    QTest::newRow("garbage") << QVariant("abc") << false << "";
    // A typed null QVariant gives an empty optional, the same as unreadable text.
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << false << "";
}

void tst_DbHelpers::moneyText()
{
    QFETCH(QVariant, input);
    QFETCH(bool, valid);
    const auto money = Money::fromVariant(input);
    QCOMPARE(money.has_value(), valid);
    if (valid)
        QTEST(money->toString(), "text");
}

void tst_DbHelpers::moneyOverflow()
{
    // fromUnits takes raw units. max/2 is 4611686018427387903, and three times that exceeds
    // qint64, so times(3) throws.
    const Money big = Money::fromUnits(std::numeric_limits<qint64>::max() / 2);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, big.times(3));
    // big + big is max - 1 and still fits; adding big a third time overflows and throws.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, big + big + big);
    // The second argument is returned when the variant is null.
    QCOMPARE(Money::fromVariant(QVariant(), *Money::parse("0.01")), *Money::parse("0.01"));
    // Typed amounts take at most four decimals.
    QVERIFY(!Money::parse("0.12345"));
    QVERIFY(!Money::parse("1.2.3"));
    QVERIFY(!Money::parse("-"));
    // The largest DECIMAL(19,4) amounts do not fit 64-bit ten-thousandths: refused, not wrapped.
    QCOMPARE(Money::parse("922337203685477.5807")->toString(), QStringLiteral("922337203685477.5807"));
    // One unit is a ten-thousandth: 922337203685477.5807 is exactly the qint64 maximum of units,
    // and .5808 is one unit beyond it.
    QVERIFY(!Money::parse("922337203685477.5808"));
    QVERIFY(!Money::parse("999999999999999.9999"));
}

void tst_DbHelpers::parameterNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // Names come in order of first appearance. :departmentid is dropped as a repeat of
    // :DepartmentID, so repeats are matched without regard to case.
    QTest::newRow("in order, each once")
        << "UPDATE Clicks SET AccountCode = :NewCode WHERE DepartmentID = :DepartmentID "
           "AND AccountCode = :OldCode OR DepartmentID = :departmentid"
        << QStringList{"NewCode", "DepartmentID", "OldCode"};
    // The ":30" inside a quoted string is not a parameter.
    QTest::newRow("quoted text") << "SELECT 'at 10:30' || Name FROM Departments WHERE Name = :Name"
                                 << QStringList{"Name"};
    // A PostgreSQL "::" cast is not read as a parameter; only :Value counts.
    QTest::newRow("cast") << "SELECT :Value::integer, x::text" << QStringList{"Value"};
    // Underscores belong to the name, and a name that ends the text is still found.
    QTest::newRow("underscore and last word") << "WHERE Serial_Number = :Serial_No" << QStringList{"Serial_No"};
    // A colon followed by a space, a digit or the end of the text yields no name.
    QTest::newRow("no name") << "SELECT 1 WHERE a = : AND b = :2 AND c = :" << QStringList{};
}

void tst_DbHelpers::parameterNames()
{
    QFETCH(QString, sql);
    QTEST(quelt::db::parameterNames(sql), "names");
}

void tst_DbHelpers::splitStatements()
{
    // Semicolons inside comments and quoted strings do not split. Statements end at a semicolon or
    // at a GO line written in any case, including CRLF endings. A batch that holds only a comment
    // yields nothing.
    const QStringList statements = SchemaInstaller::splitStatements(
        QStringLiteral("-- heading; with a semicolon\nCREATE TABLE a (x VARCHAR(5) DEFAULT ';');\n\n"
                       "CREATE VIEW v AS\nSELECT 'it''s; fine' AS t -- trailing; comment\nFROM a\nGO\n"
                       "-- only a comment\nGO\nCREATE TABLE b (y INT)\r\ngo\r\n"));
    QCOMPARE(statements.size(), 3);
    QVERIFY(statements.at(0).endsWith(QLatin1String("DEFAULT ';')")));
    QVERIFY(statements.at(1).contains(QLatin1String("'it''s; fine'")));
    QVERIFY(statements.at(1).endsWith(QLatin1String("FROM a")));
    // Trailing whitespace and terminators are trimmed, so the last statement has no CR or GO left
    // on it.
    QCOMPARE(statements.at(2), QStringLiteral("CREATE TABLE b (y INT)"));

    // The three scripts create the same objects.
    for (const char *script : {"sqlite.sql", "postgresql.sql", "sqlserver.sql"}) {
        QFile file(quelt::test::sourceDir() + QStringLiteral("/db/") + QLatin1String(script));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList parts = SchemaInstaller::splitStatements(QString::fromUtf8(file.readAll()));
        // The three engine scripts have to split into the same count, which ties them to the same
        // set of objects.
        QCOMPARE(parts.size(), 12 + 7 + 7); // tables, indexes, views
    }
}

void tst_DbHelpers::installerForSettings()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("QueltDB.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The INI uses CRLF line ends, and the relative DatabaseName is resolved against the INI's
    // folder, as the check of the file inside dir shows.
    file.write("[QueltDatabase]\r\nDriver=SQLite\r\nDatabaseName=Data/Quelt.sqlite\r\n");
    file.close();

    // The first run reports that it created the database; the second run below reports that it was
    // already there and still succeeds.
    QVERIFY(SchemaInstaller::installForSettings(ini).startsWith(QLatin1String("Created")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Data/Quelt.sqlite"))));
#ifdef Q_OS_UNIX
    // On Unix, the created file must give no read or write access to group or others.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("Data/Quelt.sqlite"))) & others, QFile::Permissions());
#endif
    QVERIFY(SchemaInstaller::installForSettings(ini).contains(QLatin1String("already")));

    const quelt::QueltDbSettings settings = quelt::QueltDbSettings::read(ini, QStringLiteral("PC"));
    {
        // The base path lets the relative DatabaseName resolve to the file that was just
        // installed.
        QSqlDatabase db = DatabaseConnection::open(settings, dir.path(), QStringLiteral("installed"));
        // A fresh install has the tables and the view, all of them empty.
        QCOMPARE(count(db, "Departments"), 0);
        QCOMPARE(count(db, "ExportClicks"), 0);
        // Shared with the administrator tool: readers go on beside a writer, writers wait.
        QSqlQuery q(db);
        // WAL journaling and the busy timeout are set on every connection opened through
        // DatabaseConnection::open, as these checks on a freshly opened connection show.
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
        QCOMPARE(q.value(0).toInt(), DatabaseConnection::SqliteBusyTimeoutMs);
    }
    // The inner scope ends first so no QSqlDatabase copy is alive when the named connection is
    // removed; Qt warns when a connection still in use is removed.
    DatabaseConnection::close(QStringLiteral("installed"));
}

void tst_DbHelpers::connectionFailures()
{
    QTemporaryDir dir;
    quelt::QueltDbSettings settings;
    settings.driver = QStringLiteral("SQLite");
    settings.databaseName = QStringLiteral("missing.sqlite");
    // The programs never create a database: a missing file is a failed connection.
    QVERIFY_THROWS_EXCEPTION(DbError, DatabaseConnection::open(settings, dir.path(), QStringLiteral("f")));
    // Qt's SQLite driver would create a missing file when opening it; here no file may appear.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.sqlite"))));
    settings.driver = QStringLiteral("Access");
    // "Access" is refused with a DbError just as the missing file is.
    QVERIFY_THROWS_EXCEPTION(DbError, DatabaseConnection::open(settings, dir.path(), QStringLiteral("f")));

    settings.driver = QStringLiteral("SQLServer");
    settings.serverName = QStringLiteral("HOST\\SQLExpress");
    settings.databaseName = QStringLiteral("NORV_Quelt");
    settings.userName = QStringLiteral("sa");
    settings.password = QStringLiteral("p;w}x");
    const QString text = DatabaseConnection::sqlServerConnectionString(settings);
    // ODBC values containing ";" or "}" are wrapped in braces with every "}" doubled, so "p;w}x"
    // becomes "{p;w}}x}".
    QVERIFY(text.contains(QLatin1String("SERVER=HOST\\SQLExpress;DATABASE=NORV_Quelt;UID=sa;PWD={p;w}}x};")));
    settings.userName.clear();
    // With no user name, the string asks for Windows authentication and carries no password.
    QVERIFY(DatabaseConnection::sqlServerConnectionString(settings).contains(QLatin1String("Trusted_Connection=yes;")));
    QVERIFY(!DatabaseConnection::sqlServerConnectionString(settings).contains(QLatin1String("PWD")));
}

// The test needs no GUI, only a QCoreApplication. The moc include is required because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DbHelpers)
#include "tst_dbhelpers.moc"
