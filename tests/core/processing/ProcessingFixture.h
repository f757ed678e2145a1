#pragma once

#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/common/ProgressSink.h"
#include "core/db/SqlDialect.h"
#include "core/log/MemoryLog.h"
#include "core/meter/SerialNumberMatched.h"
#include "core/processing/ProcessingHost.h"
#include "core/processing/ProcessingServices.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace quelt::test {

class TestDatabase;

// One database per engine for a whole test program, emptied for every test row: making a new
// PostgreSQL database for each of many rows would dominate the run time. Triggers named
// "refuse" (and their PostgreSQL function) are dropped with the rows.
// Returns nullptr with *error set when the database cannot be made.
TestDatabase *sharedDatabase(const QString &engine, QString *error);
// Closes and removes the shared databases; call from cleanupTestCase().
void releaseSharedDatabases();

// Records what a progress bar was told.
class RecordingProgress : public ProgressSink
{
public:
    void setRange(int minimum, int maximum) override { ranges << QPair<int, int>(minimum, maximum); }
    void setPosition(int position) override { positions << position; }

    QList<QPair<int, int>> ranges;
    QList<int> positions;
};

// The data module as the processing run sees it: records every call.
class FakeHost : public ProcessingHost
{
public:
    std::optional<int> currentDepartmentId() const override { return department; }
    ProgressSink *collectionProgress() override { return collectionFormExists ? &progress : nullptr; }
    void letEventsRun() override
    {
        ++eventsRun;
        if (onEvents)
            onEvents();
    }
    void setUpdatingTotals(bool updating) override
    {
        updatingTotals = updating;
        calls << (updating ? QStringLiteral("UpdatingTotals on") : QStringLiteral("UpdatingTotals off"));
    }
    void machinesWritten() override { calls << QStringLiteral("machinesWritten"); }
    void reopenTable(const QString &table) override
    {
        calls << QStringLiteral("reopen ") + table;
        if (onReopen)
            onReopen(table);
    }
    void refreshMasters() override
    {
        calls << QStringLiteral("refreshMasters");
        if (!refreshFailure.isEmpty())
            throw std::runtime_error(refreshFailure.toStdString());
    }
    void reopenBillingDetails() override { calls << QStringLiteral("reopenBillingDetails"); }
    void beforeWriting() override
    {
        if (onBeforeWriting)
            onBeforeWriting();
    }

    std::optional<int> department;
    bool collectionFormExists = false;
    RecordingProgress progress;
    int eventsRun = 0;
    std::function<void()> onEvents;
    std::function<void()> onBeforeWriting;
    std::function<void(const QString &table)> onReopen; // after Process inserted into the table
    bool updatingTotals = false;
    QStringList calls;
    QString refreshFailure;
};

// Records the boxes shown, and whether UpdatingTotals was set while each one showed.
class RecordingMessages : public MessageSink
{
public:
    explicit RecordingMessages(const FakeHost *host = nullptr)
        : m_host(host)
    {
    }
    int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override
    {
        texts << text;
        types << type;
        buttonSets << buttons;
        updatingTotalsWhileShown << (m_host && m_host->updatingTotals);
        return mrOk;
    }
    QStringList texts;
    QList<MsgDlgType> types;
    QList<MsgDlgButtons> buttonSets;
    QList<bool> updatingTotalsWhileShown;

private:
    const FakeHost *m_host;
};

class FixedClock : public Clock
{
public:
    QDateTime now() const override { return value; }
    QDateTime value = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
};

// A naive date-time (the form the database layer uses) from "yyyy-MM-dd HH:mm:ss[.zzz]".
QDateTime at(const QString &text);

// Rows in and out of a test database, with values bound as the programs bind them.
class Rows
{
public:
    explicit Rows(QSqlDatabase db);

    QSqlDatabase db() const { return m_db; }

    // Inserts a row; QDateTime values are bound as naive date-times. A staged row without RunKey
    // gets TestRunKey. Throws on failure.
    void insert(const QString &table, const QVariantMap &values) const;
    // Adds a department with its default charges; returns its DepartmentID.
    int addDepartment(const QString &name, const QString &chargeBW = QStringLiteral("0.0100"),
                      const QString &chargeColour = QStringLiteral("0.0100")) const;
    void addMachine(int department, const QString &serial, const QVariantMap &more = {}) const;
    // Runs a statement (DDL or DML without parameters); throws on failure.
    void exec(const QString &sql) const;

    // Every row of a query, each as column -> value (names in their canonical spelling, date-times
    // as naive QDateTime values, counters as qlonglong, amounts as their exact text, NULL as an
    // invalid QVariant).
    QList<QVariantMap> select(const QString &sql, const QVariantMap &bindings = {}) const;
    // The one row a query yields; an empty map when none.
    QVariantMap one(const QString &sql, const QVariantMap &bindings = {}) const;
    // Rows of a table, or of "Table WHERE condition".
    qlonglong count(const QString &table) const;

private:
    QSqlDatabase m_db;
    db::SqlDialect m_dialect;
};

// The services of a processing run over fakes.
struct Harness
{
    explicit Harness(QSqlDatabase db)
        : messages(&host)
        , services{db, host, messages, log, clock, matched, TestRunKey}
    {
    }
    FakeHost host;
    RecordingMessages messages;
    MemoryLog log;
    FixedClock clock;
    meter::SerialNumberMatched matched;
    ProcessingServices services;
};

} // namespace quelt::test

// Declares `var` as the emptied shared database of the engine: skips (or under CI fails) the test
// when the engine's service is absent, and fails it when the database cannot be made.
#define QUELT_SHARED_DATABASE(var, engine)                                                  \
    if (QString(engine) != QLatin1String("QSQLITE"))                                        \
        QUELT_REQUIRE_SERVICE("QUELT_TEST_PG_PORT", "PostgreSQL");                          \
    QString var##Error;                                                                     \
    quelt::test::TestDatabase *var##Ptr = quelt::test::sharedDatabase(engine, &var##Error); \
    QVERIFY2(var##Ptr, qPrintable(var##Error));                                             \
    quelt::test::TestDatabase &var = *var##Ptr
