#include "TotalsUpdate.h"

#include "CounterRule.h"
#include "DatePool.h"
#include "IntTable.h"
#include "ProcessingHost.h"
#include "TextPool.h"
#include "TotalsStatements.h"
#include "TotalsStepError.h"
#include "TotalsStore.h"

#include "core/common/ExceptionText.h"
#include "core/common/ProgressSink.h"
#include "core/db/BatchUpdate.h"
#include "core/db/DbError.h"
#include "core/db/Transaction.h"

#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace quelt {

namespace {

const QString Step1 = QStringLiteral("Step1");
const QString Step2 = QStringLiteral("Step2");
const QString Step3 = QStringLiteral("Step3");
const QString Step4 = QStringLiteral("Step4");
const QString Step5 = QStringLiteral("Step5");

QString readFailure(IntRead how, const QString &column)
{
    return how == IntRead::Null ? QStringLiteral("%1 is NULL and cannot be read as an integer").arg(column)
                                : QStringLiteral("%1 does not hold a 32-bit integer").arg(column);
}

QString outOfRange(const QString &column, qint64 value)
{
    return QStringLiteral("%1 would be %2, outside the range of a 32-bit integer").arg(column).arg(value);
}

// One staged row, as the walk needs it. Texts and dates are numbers of the run's pools.
struct StagedRow
{
    qint64 id = 0; // InputDataID: the order of staging
    int department = 0;
    int serialNumber = 0;
    int accountCode = 0;
    int readingDate = -1;
    int details[3] = {0, 0, 0}; // DeviceName, MachineCode, Location
    int meters = -1; // row of the staged meter table; -1 for another department's row
    IntRead departmentRead = IntRead::Ok;
};

struct TotalRow
{
    int serialNumber = 0;
    int accountCode = 0;
    int dateLastCollected = -1;
    int lastApplied = -1; // ordinal of the last staged row folded into it; -1: untouched
};

struct DeviceRow
{
    int dateLastCollected = -1;
    int details[3] = {0, 0, 0};
    // Ordinal of the first staged row that gave the row the values it holds now: the rows of one
    // report give their device the same values, and the first of them would have met a refusal.
    int valueSince = -1;

    // Takes the values of the staged row with that ordinal; keeps valueSince when they are the same.
    void take(int date, const int *newDetails, int ordinal)
    {
        const bool same = valueSince >= 0 && date == dateLastCollected
            && (!newDetails || std::equal(newDetails, newDetails + 3, details));
        dateLastCollected = date;
        if (newDetails)
            std::copy(newDetails, newDetails + 3, details);
        if (!same)
            valueSince = ordinal;
    }
};

// Where a repeated walk stops: before the staged row, or after its total row was written (so
// that the device row is where the failure comes).
// Each repetition stops strictly earlier than the one before, so the repetitions end.
struct StopPoint
{
    int ordinal = INT_MAX;
    bool afterTotalRow = false;
};

// The row, step and noted column where a walk stopped, and why (empty for a planned stop).
struct FailurePoint
{
    QString message;
    QString serialNumber;
    QString accountCode;
    QString step;
    QString noted;

    TotalsStepError error(const QString &cause) const
    {
        return TotalsStepError(cause.isEmpty() ? message : cause, serialNumber, accountCode, step, noted);
    }
};

// A write the database refused, traced back to the staged row that caused it; without a stop
// point when a batch of rows was refused and the row is not known yet.
struct WriteFailure
{
    QString message;
    std::optional<StopPoint> stop;
};

// The statements of one pass; they outlive its transaction (see BatchUpdate).
struct Writers
{
    std::unique_ptr<db::BatchUpdate> totals;
    std::unique_ptr<db::BatchUpdate> devices;
};

class Run
{
public:
    Run(const TotalsLayout &layout, TotalsStore &store, ProcessingHost &host, bool serialNumberMatched, int runKey)
        : m_layout(layout)
        , m_store(store)
        , m_host(host)
        , m_serialNumberMatched(serialNumberMatched)
        , m_runKey(runKey)
        , m_totalColumns(layout.totalColumns())
        , m_meterCount(int(layout.meters.size()))
        , m_stagedMeters(m_meterCount)
        , m_totalValues(int(m_totalColumns.size()))
    {
        for (const DerivedColumn &d : layout.derived) {
            std::vector<std::pair<int, int>> terms;
            for (const DerivedColumn::Term &t : d.terms) {
                terms.emplace_back(layout.totalColumnIndex(t.column), t.sign);
                Q_ASSERT(terms.back().first >= 0);
            }
            m_derivedTerms.push_back(std::move(terms));
        }
    }

    void execute()
    {
        m_department = m_host.currentDepartmentId();
        StopPoint stop;
        std::optional<QString> refusedWrite; // the database's message for a refused write
        bool firstPass = true;
        int rowsPerBatch = 0; // as many as the engine takes
        for (;;) {
            Writers writers;
            // The total rows are read and written in one transaction that holds their locks.
            const std::unique_ptr<db::Transaction> transaction = m_store.beginWrites(m_department);
            load();
            ProgressSink *progress = firstPass ? m_host.collectionProgress() : nullptr;
            if (progress && !m_order.empty())
                progress->setRange(0, int(m_order.size()) - 1);
            std::optional<FailurePoint> stopped = walk(stop, progress);
            firstPass = false;
            m_host.beforeWriting();

            if (std::optional<WriteFailure> failure = write(writers, rowsPerBatch)) {
                // Roll everything back and repeat: row by row to find the refused row, then up
                // to that row, so that the rows before it are stored and the walk tells it.
                transaction->rollback();
                if (failure->stop) {
                    refusedWrite = failure->message;
                    stop = *failure->stop;
                } else {
                    // Which row of the batch was refused is not known; if the rows one by one
                    // are all taken (the batch's own form failed), nothing was refused.
                    rowsPerBatch = 1;
                }
                continue;
            }
            transaction->commit();
            m_devicesWritten = m_devicesWritten || m_devicesTouched;
            if (refusedWrite) {
                // The walk stopped where the refused write belongs.
                throw stopped ? stopped->error(*refusedWrite)
                              : TotalsStepError(*refusedWrite, QString(), QString(), QString(), QString());
            }
            if (stopped)
                throw stopped->error(QString());
            return;
        }
    }

    bool devicesWritten() const { return m_devicesWritten; }

private:
    // ---- reading -------------------------------------------------------------------------

    void load()
    {
        m_texts = TextPool();
        m_dates = DatePool();
        m_staged.clear();
        m_stagedMeters = IntTable(m_meterCount);
        m_order.clear();
        m_totals.clear();
        m_totalValues = IntTable(int(m_totalColumns.size()));
        m_totalIndex.clear();
        m_devices.clear();
        m_deviceRows.clear();
        m_devicesTouched = false;
        loadStaged();
        const bool anyOfDepartment
            = std::any_of(m_staged.cbegin(), m_staged.cend(), [](const StagedRow &r) { return r.meters >= 0; });
        if (!anyOfDepartment)
            return;
        loadDevices();
        loadTotals();
    }

    void loadStaged()
    {
        const qint64 rows = m_store.stagedCount(m_runKey);
        m_staged.reserve(size_t(rows));
        m_stagedMeters.reserve(size_t(rows));
        const std::unique_ptr<TotalsRows> staged = m_store.staged(m_runKey);
        TotalsRows &query = *staged;
        while (query.next()) {
            StagedRow row;
            row.id = query.value(0).toLongLong();
            row.departmentRead = query.readInt(1, row.department);
            row.readingDate = m_dates.id(query.value(4));
            const bool current = row.departmentRead == IntRead::Ok && m_department && row.department == *m_department;
            if (current || row.departmentRead != IntRead::Ok) {
                // Named in the order and in a failure text.
                row.serialNumber = m_texts.id(query.text(2));
                row.accountCode = m_texts.id(query.text(3));
            }
            if (current) {
                // The data module holds the current department's rows only: only they are applied.
                for (int i = 0; i < 3; ++i)
                    row.details[i] = m_texts.id(query.text(5 + i));
                row.meters = m_stagedMeters.read(query, 8);
            }
            m_staged.push_back(row);
        }
        sortStaged();
    }

    // The walk's order: by reading date, department, serial number, account code and the order of
    // staging. Rows without a date or department come first, as on SQL Server. Sorted here rather
    // than by the database, so that the order is the same on every engine and the database need
    // not sort wide rows.
    void sortStaged()
    {
        m_order.resize(m_staged.size());
        for (size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = int(i);
        const std::vector<int> &rank = m_texts.ranks();
        std::sort(m_order.begin(), m_order.end(), [&](int ia, int ib) {
            const StagedRow &a = m_staged[size_t(ia)];
            const StagedRow &b = m_staged[size_t(ib)];
            const bool aDated = a.readingDate >= 0, bDated = b.readingDate >= 0;
            if (aDated != bDated)
                return !aDated;
            if (aDated && a.readingDate != b.readingDate)
                return m_dates.msecs(a.readingDate) < m_dates.msecs(b.readingDate);
            const bool aDepartment = a.departmentRead == IntRead::Ok, bDepartment = b.departmentRead == IntRead::Ok;
            if (aDepartment != bDepartment)
                return !aDepartment;
            if (a.department != b.department)
                return a.department < b.department;
            if (a.serialNumber != b.serialNumber)
                return rank[size_t(a.serialNumber)] < rank[size_t(b.serialNumber)];
            if (a.accountCode != b.accountCode)
                return rank[size_t(a.accountCode)] < rank[size_t(b.accountCode)];
            return a.id < b.id;
        });
    }

    void loadDevices()
    {
        const std::unique_ptr<TotalsRows> query = m_store.devices(*m_department);
        m_devices.assign(size_t(m_texts.size()), false);
        m_deviceRows.assign(size_t(m_texts.size()), DeviceRow());
        while (query->next()) {
            // Only the devices that staged rows name matter.
            const int id = m_texts.find(query->text(0));
            if (id > 0)
                m_devices[size_t(id)] = true;
        }
    }

    void loadTotals()
    {
        // Only the total rows that staged rows of the department name; when the staged rows name
        // most of the department's rows (a whole collection), reading them all is cheaper than
        // the join. Rows that no staged row names are left out.
        const qint64 departmentRows = m_store.departmentTotals(*m_department);
        const bool wholeDepartment = qint64(m_staged.size()) * 2 >= departmentRows;
        const std::unique_ptr<TotalsRows> totals
            = m_store.totals(*m_department, wholeDepartment ? std::nullopt : std::optional(m_runKey));
        TotalsRows &query = *totals;
        const size_t expected = size_t(std::min<qint64>(departmentRows, qint64(m_staged.size())));
        m_totals.reserve(expected);
        m_totalValues.reserve(expected);
        m_totalIndex.reserve(expected);
        while (query.next()) {
            const int serial = m_texts.find(query.text(0));
            const int account = m_layout.perAccountCode ? m_texts.find(query.text(1)) : 0;
            if (serial <= 0 || account < 0)
                continue; // no staged row of the department names it
            TotalRow row;
            row.serialNumber = serial;
            row.accountCode = account;
            row.dateLastCollected = m_dates.id(query.value(2));
            m_totalValues.read(query, 3);
            m_totalIndex.emplace_back(key(serial, account), int(m_totals.size()));
            m_totals.push_back(row);
        }
        std::sort(m_totalIndex.begin(), m_totalIndex.end());
    }

    static quint64 key(int serial, int account) { return (quint64(quint32(serial)) << 32) | quint32(account); }

    // The total row of a staged row of the department; -1 when there is none.
    int totalOf(const StagedRow &row) const
    {
        const quint64 k = key(row.serialNumber, m_layout.perAccountCode ? row.accountCode : 0);
        const auto it
            = std::lower_bound(m_totalIndex.cbegin(), m_totalIndex.cend(), std::pair<quint64, int>(k, INT_MIN));
        return it != m_totalIndex.cend() && it->first == k ? it->second : -1;
    }

    // ---- folding -------------------------------------------------------------------------

    // Applies the staged rows in order, up to the stop point or the first failure, and tells
    // where it stopped.
    std::optional<FailurePoint> walk(StopPoint stop, ProgressSink *progress)
    {
        QString noted; // the last column noted; kept from row to row
        m_next.assign(m_totalColumns.size(), 0);
        for (int ordinal = 0; ordinal < int(m_order.size()); ++ordinal) {
            if (std::optional<FailurePoint> stopped = applyRow(ordinal, stop, noted))
                return stopped;
            if (progress)
                progress->setPosition(ordinal);
            m_host.letEventsRun();
        }
        return std::nullopt;
    }

    FailurePoint failure(const StagedRow &row, const QString &step, const QString &noted,
                         const QString &message = QString()) const
    {
        return FailurePoint{message, m_texts.text(row.serialNumber), m_texts.text(row.accountCode), step, noted};
    }

    // One staged row: Step1 finds its rows and tests its date, Step2 to Step4 fold it into its
    // total row, Step5 writes its device row.
    std::optional<FailurePoint> applyRow(int ordinal, const StopPoint &stop, QString &noted)
    {
        const StagedRow &row = m_staged[size_t(m_order[size_t(ordinal)])];
        // Step1 reads the department as an integer first.
        if (row.departmentRead != IntRead::Ok)
            return failure(row, Step1, noted, readFailure(row.departmentRead, QStringLiteral("DepartmentID")));
        if (row.meters < 0)
            return std::nullopt; // another department's row
        const int total = acceptedTotal(row);
        if (total < 0)
            return std::nullopt; // skipped without a message

        if (stop.ordinal == ordinal && !stop.afterTotalRow) {
            noteTotals(noted);
            return failure(row, Step4, noted);
        }
        if (std::optional<QString> unreadable = unreadableValue(row, total))
            return failure(row, Step2, noted, *unreadable);
        if (std::optional<QString> outside = applyCounterRule(row, total))
            return failure(row, Step3, noted, *outside);
        noteTotals(noted);
        if (std::optional<QString> outside = checkDerived())
            return failure(row, Step4, noted, *outside);
        storeFold(row, total, ordinal);

        if (stop.ordinal == ordinal && stop.afterTotalRow) {
            if (m_serialNumberMatched)
                noted = TotalsStatements::deviceDetails().last();
            return failure(row, Step5, noted);
        }
        m_deviceRows[row.serialNumber].take(row.readingDate, m_serialNumberMatched ? row.details : nullptr, ordinal);
        m_devicesTouched = true;
        if (m_serialNumberMatched)
            noted = TotalsStatements::deviceDetails().last();
        return std::nullopt;
    }

    // The total row that accepts the staged row: it and the device row exist and the reading is
    // strictly later than the row's last one. -1 when the row is skipped.
    int acceptedTotal(const StagedRow &row) const
    {
        const int total = totalOf(row);
        if (total < 0 || !m_devices[size_t(row.serialNumber)])
            return -1;
        return m_dates.later(row.readingDate, m_totals[size_t(total)].dateLastCollected) ? total : -1;
    }

    void noteTotals(QString &noted) const
    {
        if (!m_layout.notedWhileWritingTotals.isEmpty())
            noted = QString(m_layout.notedWhileWritingTotals);
    }

    // Step2: every value the rule needs must read as a strict integer.
    std::optional<QString> unreadableValue(const StagedRow &row, int total) const
    {
        if (const auto bad = m_stagedMeters.unreadable(row.meters))
            return readFailure(bad->second, QString(m_layout.meters[size_t(bad->first)].staged));
        if (const auto bad = m_totalValues.unreadable(total))
            return readFailure(bad->second, QString(m_totalColumns[size_t(bad->first)]));
        return std::nullopt;
    }

    // Step3: the counter rule, meter by meter, into m_next (the total row's values after the fold).
    std::optional<QString> applyCounterRule(const StagedRow &row, int total)
    {
        const qint32 *current = m_stagedMeters.row(row.meters);
        const qint32 *before = m_totalValues.row(total);
        std::copy(before, before + m_totalColumns.size(), m_next.begin());
        for (int m = 0; m < m_meterCount; ++m) {
            const qint64 cumulative = nextCumulative(current[m], before[lastColumn(m)], before[cumulativeColumn(m)]);
            if (!fitsInt32(cumulative))
                return outOfRange(QString(m_layout.meters[size_t(m)].cumulative), cumulative);
            m_next[size_t(lastColumn(m))] = current[m];
            m_next[size_t(cumulativeColumn(m))] = qint32(cumulative);
        }
        return std::nullopt;
    }

    static int lastColumn(int meter) { return 2 * meter; }
    static int cumulativeColumn(int meter) { return 2 * meter + 1; }

    // A derived column of a total row whose values are given.
    qint64 derivedValue(size_t d, const qint32 *values) const
    {
        qint64 sum = 0;
        for (const auto &[index, sign] : m_derivedTerms[d])
            sum += qint64(sign) * values[index];
        return sum;
    }

    // Step4: the derived columns of m_next must fit before anything of the row is stored.
    std::optional<QString> checkDerived() const
    {
        for (size_t d = 0; d < m_derivedTerms.size(); ++d) {
            const qint64 sum = derivedValue(d, m_next.data());
            if (!fitsInt32(sum))
                return outOfRange(QString(m_layout.derived[d].column), sum);
        }
        return std::nullopt;
    }

    // Step4: the total row takes the fold, whole.
    void storeFold(const StagedRow &row, int total, int ordinal)
    {
        std::copy(m_next.cbegin(), m_next.cend(), m_totalValues.row(total));
        TotalRow &t = m_totals[size_t(total)];
        t.dateLastCollected = row.readingDate;
        t.lastApplied = ordinal;
    }

    // ---- writing -------------------------------------------------------------------------

    // The value bound for a date of the pools (a null one for no date).
    const QVariant &dateValue(int id)
    {
        if (id < 0) {
            static const QVariant none = m_store.dateValue(QDateTime());
            return none;
        }
        if (m_dateValues.size() <= size_t(id))
            m_dateValues.resize(size_t(id) + 1);
        QVariant &value = m_dateValues[size_t(id)];
        if (!value.isValid())
            value = m_store.dateValue(m_dates.dateTime(id));
        return value;
    }

    // Writes every touched row, several rows per statement; tells which staged row a refused
    // write belongs to, when the batch was a single row.
    std::optional<WriteFailure> write(Writers &writers, int rowsPerBatch)
    {
        m_dateValues.clear();
        const bool anyTotal
            = std::any_of(m_totals.cbegin(), m_totals.cend(), [](const TotalRow &t) { return t.lastApplied >= 0; });
        if (!anyTotal && !m_devicesTouched)
            return std::nullopt; // no row was accepted: nothing to write
        const QVariant department = *m_department;
        // Window messages run now and then; the writer first waits for rows on their way, so
        // that the connection is free for whatever they do.
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        auto breathe = [&](db::BatchUpdate &writer) {
            if (sinceEvents.elapsed() < 40)
                return;
            writer.settle();
            m_host.letEventsRun();
            sinceEvents.restart();
        };

        writers.totals = m_store.totalsWriter(rowsPerBatch);
        db::BatchUpdate &totals = *writers.totals;
        const int columnCount = int(m_totalColumns.size()) - 2; // the billed totals are not written
        int lastOrdinal = -1; // the one row of a batch of one
        try {
            for (size_t r = 0; r < m_totals.size(); ++r) {
                const TotalRow &row = m_totals[r];
                if (row.lastApplied < 0)
                    continue;
                const qint32 *values = m_totalValues.row(int(r));
                int p = 0;
                for (int c = 0; c < columnCount; ++c)
                    totals.set(p++, values[c]);
                totals.set(p++, dateValue(row.dateLastCollected));
                for (size_t d = 0; d < m_derivedTerms.size(); ++d)
                    totals.set(p++, qint32(derivedValue(d, values)));
                totals.set(p++, department);
                totals.set(p++, m_texts.text(row.serialNumber));
                if (m_layout.perAccountCode)
                    totals.set(p++, m_texts.text(row.accountCode));
                lastOrdinal = row.lastApplied;
                totals.endRow();
                breathe(totals);
            }
            totals.flush();
        } catch (const db::DbError &e) {
            // Refused at its last fold; an earlier fold's value may yet be stored.
            return WriteFailure{
                e.message(), totals.rowsPerBatch() == 1 ? std::optional(StopPoint{lastOrdinal, false}) : std::nullopt};
        }

        writers.devices = m_store.devicesWriter(rowsPerBatch, m_serialNumberMatched);
        db::BatchUpdate &devices = *writers.devices;
        try {
            for (size_t serial = 0; serial < m_deviceRows.size(); ++serial) {
                const DeviceRow &row = m_deviceRows[serial];
                if (row.valueSince < 0)
                    continue;
                int p = 0;
                devices.set(p++, dateValue(row.dateLastCollected));
                if (m_serialNumberMatched)
                    for (int id : row.details)
                        devices.set(p++, m_texts.text(id));
                devices.set(p++, department);
                devices.set(p++, m_texts.text(int(serial)));
                lastOrdinal = row.valueSince;
                devices.endRow();
                breathe(devices);
            }
            devices.flush();
        } catch (const db::DbError &e) {
            return WriteFailure{
                e.message(), devices.rowsPerBatch() == 1 ? std::optional(StopPoint{lastOrdinal, true}) : std::nullopt};
        }
        return std::nullopt;
    }

    const TotalsLayout &m_layout;
    TotalsStore &m_store;
    ProcessingHost &m_host;
    bool m_serialNumberMatched;
    int m_runKey;
    std::vector<QLatin1String> m_totalColumns;
    int m_meterCount;
    std::vector<std::vector<std::pair<int, int>>> m_derivedTerms; // (total column index, sign)

    std::optional<int> m_department;
    TextPool m_texts;
    DatePool m_dates;
    std::vector<StagedRow> m_staged;
    IntTable m_stagedMeters; // the current department's staged readings
    std::vector<int> m_order; // m_staged in the order of the walk
    std::vector<bool> m_devices; // by serial number: the device row exists
    std::vector<TotalRow> m_totals;
    IntTable m_totalValues; // TotalsLayout::totalColumns() of each total row
    std::vector<std::pair<quint64, int>> m_totalIndex; // (serial number, account code) -> total row, sorted
    std::vector<qint32> m_next; // a total row's values while a fold is checked
    std::vector<DeviceRow> m_deviceRows; // by serial number
    bool m_devicesTouched = false;
    std::vector<QVariant> m_dateValues; // by date: the value bound for it
    bool m_devicesWritten = false;
};

} // namespace

TotalsUpdate::TotalsUpdate(const TotalsLayout &layout, TotalsStore &store, ProcessingHost &host,
                           bool serialNumberMatched, int runKey)
    : m_layout(layout)
    , m_store(store)
    , m_host(host)
    , m_serialNumberMatched(serialNumberMatched)
    , m_runKey(runKey)
{
}

void TotalsUpdate::run()
{
    Run run(m_layout, m_store, m_host, m_serialNumberMatched, m_runKey);
    try {
        run.execute();
        m_devicesWritten = run.devicesWritten();
    } catch (const TotalsStepError &) {
        m_devicesWritten = run.devicesWritten();
        throw;
    } catch (const std::exception &e) {
        // Before the first row (the staged rows or the total rows could not be read) or at the
        // commit: no row to name.
        m_devicesWritten = run.devicesWritten();
        throw TotalsStepError(exceptionText(e), QString(), QString(), QString(), QString());
    }
}

} // namespace quelt
