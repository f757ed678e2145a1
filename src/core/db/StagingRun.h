#pragma once

#include "DbError.h"

#include <QSqlDatabase>

#include <memory>

class QTimer;

namespace quelt {
class Clock;
}

namespace quelt::db {

// The texts a run shows (text catalogue numbers).
namespace stagingtexts {
constexpr int LeftoversProcessed = 406; // rows of a run that did not finish are processed with this one (+ count)
constexpr int SchemaOutdated = 407; // the staging tables have no run keys yet: run quelt-dbsetup
constexpr int RowsTakenOver = 408; // another run processed this run's rows: its messages stay
} // namespace stagingtexts

// The database predates run keys (its staging tables have no RunKey column): nothing is staged
// until quelt-dbsetup has brought it up to date.
class StagingSchemaOutdated : public DbError
{
public:
    StagingSchemaOutdated();
};

// One run that stages readings (a collection of one department, a manual entry), so that several
// workstations can stage at once: each row the run stages carries its RunKey, and the run
// processes and deletes its own rows only.
//
// While it lives a run says so: on PostgreSQL with a session advisory lock on its key, on SQL
// Server with an application lock owned by the session, on SQLite with a lease in its StagingRuns
// row that a timer renews while the event loop runs (a short write, never inside an open
// transaction, so no lock is kept while a person answers a question). Rows of a run that no longer
// lives (the program died, the connection broke), and rows staged before runs had keys, are taken
// over by the next run of their department, which processes them: a reading processed twice
// changes nothing (the counter rule skips a date it has applied), one deleted unprocessed is lost.
//
//   auto run = StagingRun::begin(db, department, clock);  // registers; throws StagingSchemaOutdated
//   ... stage rows with run->key() ...
//   run->adoptLeftovers();                                  // before processing
//   ... process run->key()'s rows; delete messages only if run->holdsItsRows() ...
//   run->end();                                              // deletes its rows, ends the registration
class StagingRun
{
public:
    // How long a SQLite lease lasts, and how often it is renewed.
    static constexpr qint64 LeaseMs = 120'000;
    static constexpr int RenewEveryMs = 15'000;

    static std::unique_ptr<StagingRun> begin(QSqlDatabase db, int departmentId, const Clock &clock);
    // Ends the run quietly (see end()).
    ~StagingRun();

    StagingRun(const StagingRun &) = delete;
    StagingRun &operator=(const StagingRun &) = delete;

    int key() const { return m_key; }
    int departmentId() const { return m_departmentId; }

    // Whether the staging tables have their RunKey column.
    static bool schemaHasRunKeys(QSqlDatabase db);

    // Pushes the SQLite lease further (the timer calls it too); elsewhere nothing. Skipped while a
    // transaction is open on the connection. A failure is left for the next renewal.
    void renew();

    // Moves the rows of the department's runs that no longer live into this run (readings typed
    // into StandAloneData are staged into InputData on the way) and returns how many rows it took.
    // Throws DbError.
    int adoptLeftovers();

    // Whether the run's rows are still its own: false once another run has taken them over because
    // this one seemed dead (its lease ran out). Throws DbError.
    bool holdsItsRows();

    // Deletes the run's rows from InputData, MachineInputData and StandAloneData. Throws DbError.
    void discardRows();

    // Deletes the run's rows and ends its registration; the run no longer lives. A failure leaves
    // the rows for exit (clearEndedRuns) and is thrown as DbError.
    void end();

    // Exit: deletes the rows that this program's ended runs could not delete themselves. Rows of
    // other runs stay: a live one's are still to be processed, a dead one's go to the next run of
    // their department. Throws DbError.
    static void clearEndedRuns(QSqlDatabase db);

    // Whether the run of that key lives, seen from this connection at that time (ms since 1970 UTC;
    // only SQLite's lease needs it). Throws DbError.
    static bool isAlive(QSqlDatabase db, int key, qint64 nowMs);

private:
    StagingRun(QSqlDatabase db, int departmentId, const Clock &clock);

    QSqlDatabase m_db;
    int m_departmentId;
    const Clock &m_clock;
    int m_key = 0;
    bool m_ended = false;
    std::unique_ptr<QTimer> m_renewal;
};

} // namespace quelt::db
