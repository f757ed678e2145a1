// Commits without a disk sync on SQLite while a batch run lasts, and the connection's own setting
// back when it ends, however it ends.

#include "core/db/DatabaseConnection.h"
#include "core/db/DeferredSync.h"
#include "core/db/Transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

using namespace quelt::db;

namespace {

// The connection's synchronous setting as SQLite numbers it (0 off ... 3 extra).
QString synchronous(const QSqlDatabase &db)
{
    QSqlQuery query(QStringLiteral("PRAGMA synchronous"), db);
    return query.next() ? query.value(0).toString() : QStringLiteral("unreadable");
}

void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // The failing SQL is printed alongside the verification failure.
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

} // namespace

class tst_DeferredSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Each data row gets its own database file named after its tag with spaces turned into
        // underscores, so "log, full" opens "log,_full.sqlite" and rows never share journal mode
        // or contents.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("deferred"));
        db.setDatabaseName(
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))
                           + QStringLiteral(".sqlite")));
        QVERIFY(db.open());
        DatabaseConnection::configureOpened(db);
        run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Names (Name TEXT)"));
    }
    // Runs after each test function, once its local QSqlDatabase handles have gone out of scope.
    void cleanup() { QSqlDatabase::removeDatabase(QStringLiteral("deferred")); }

    void settingDuringAndAfter_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("inTransaction");
        // Deferring is expected only in WAL mode with FULL or EXTRA, and only when no transaction
        // is already open.
        QTest::addColumn<bool>("defers");
        QTest::newRow("log, full") << "wal"
                                   << "2" << false << true;
        QTest::newRow("log, extra") << "wal"
                                    << "3" << false << true;
        QTest::newRow("log, normal") << "wal"
                                     << "1" << false << false;
        QTest::newRow("log, off") << "wal"
                                  << "0" << false << false;
        QTest::newRow("rollback journal, full") << "delete"
                                                << "2" << false << false;
        QTest::newRow("inside a transaction") << "wal"
                                              << "2" << true << false;
    }
    void settingDuringAndAfter()
    {
        QFETCH(QString, journal);
        QFETCH(QString, setting);
        QFETCH(bool, inTransaction);
        QFETCH(bool, defers);
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("deferred"));
        run(db, QStringLiteral("PRAGMA journal_mode = ") + journal);
        run(db, QStringLiteral("PRAGMA synchronous = ") + setting);
        // The outer transaction exists only for the in-transaction row, and it outlives the
        // DeferredSync scope below.
        std::optional<Transaction> outer;
        if (inTransaction)
            outer.emplace(db);
        {
            DeferredSync sync(db);
            QCOMPARE(sync.isDeferring(), defers);
            // While deferring, the connection reads NORMAL (1); otherwise the setting is left as
            // the row set it.
            QCOMPARE(synchronous(db), defers ? QStringLiteral("1") : setting);
            Transaction batch(db);
            run(db, QStringLiteral("INSERT INTO Names VALUES ('one')"));
            batch.commit();
            // Outside a transaction the run is ended explicitly; inside one, deferring was already
            // false, which the check below also covers.
            if (!inTransaction)
                sync.finish();
            QVERIFY(!sync.isDeferring());
        }
        // The outer commit comes after the DeferredSync is destroyed, so the final check sees the
        // setting once everything has closed.
        if (outer)
            outer->commit();
        QCOMPARE(synchronous(db), setting);
    }

    // A run that throws between its batches still leaves the connection syncing every commit.
    void aThrowingRunRestores()
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("deferred"));
        run(db, QStringLiteral("PRAGMA synchronous = FULL"));
        try {
            // Both live inside the try, so unwinding destroys the uncommitted batch first and then
            // the sync, in reverse order of construction.
            DeferredSync sync(db);
            QVERIFY(sync.isDeferring());
            Transaction batch(db);
            run(db, QStringLiteral("INSERT INTO Names VALUES ('one')"));
            throw std::runtime_error("the run failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!Transaction::isOpen(db));
        // FULL reads back as 2.
        QCOMPARE(synchronous(db), QStringLiteral("2"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_DeferredSync)
#include "tst_deferredsync.moc"
