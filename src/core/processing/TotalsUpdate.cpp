#include "TotalsUpdate.h"

#include "CounterRule.h"
#include "ProcessingHost.h"
#include "TotalsStepError.h"

#include "core/common/ProgressSink.h"
#include "core/db/DbError.h"
#include "core/db/NaiveDateTime.h"
#include "core/db/SqlDialect.h"
#include "core/db/Transaction.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace quelt {

namespace {

const QString Step1 = QStringLiteral("Step1");
const QString Step2 = QStringLiteral("Step2");
const QString Step3 = QStringLiteral("Step3");
const QString Step4 = QStringLiteral("Step4");
const QString Step5 = QStringLiteral("Step5");

// Columns copied into the device row while SerialNumberMatched is set, in this order.
const QStringList DeviceColumns = {QStringLiteral("DeviceName"), QStringLiteral("MachineCode"), QStringLiteral("Location")};

// How one integer value read: counters are read as strict 32-bit integers.
enum class IntRead : quint8 { Ok, Null, NotInteger };

IntRead readInt32(const QVariant &value, qint32 &out)
{
    if (value.isNull())
        return IntRead::Null;
    qint64 v = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        v = value.toLongLong();
        break;
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(LLONG_MAX))
            return IntRead::NotInteger;
        v = value.toLongLong();
        break;
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 4e9)
            return IntRead::NotInteger;
        v = qint64(d);
        break;
    }
    default: {
        bool ok = false;
        v = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return IntRead::NotInteger;
    }
    }
    if (!fitsInt32(v))
        return IntRead::NotInteger;
    out = qint32(v);
    return IntRead::Ok;
}

QString readFailure(IntRead how, const QString &column)
{
    return how == IntRead::Null ? QStringLiteral("%1 is NULL and cannot be read as an integer").arg(column)
                                : QStringLiteral("%1 does not hold a 32-bit integer").arg(column);
}

QString outOfRange(const QString &column, qint64 value)
{
    return QStringLiteral("%1 would be %2, outside the range of a 32-bit integer").arg(column).arg(value);
}

// Integer columns of one row, with how each of them read.
struct IntValues
{
    std::vector<qint32> values;
    // The first value that did not read as an integer (position and how), if any; only the first
    // counts, since Step2 stops at it.
    int unreadable = -1;
    IntRead unreadableRead = IntRead::Ok;

    void read(const QSqlQuery &query, int first, int count)
    {
        values.resize(count);
        for (int i = 0; i < count; ++i) {
            const IntRead how = readInt32(query.value(first + i), values[i]);
            if (how != IntRead::Ok && unreadable < 0) {
                unreadable = i;
                unreadableRead = how;
            }
        }
    }
};

// Reads date-times, parsing each text once: the rows of one report, or of one earlier
// collection, share their date.
class DateReader
{
public:
    QDateTime read(const QVariant &value)
    {
        if (value.typeId() != QMetaType::QString)
            return db::readDateTime(value);
        const QString text = value.toString();
        if (text != m_text) {
            m_text = text;
            m_date = db::readDateTime(value);
        }
        return m_date;
    }

private:
    QString m_text;
    QDateTime m_date;
};

struct StagedRow
{
    QString serialNumber;
    QString accountCode;
    QDateTime readingDate; // null when the row has none
    QVariant details[3];   // DeviceName, MachineCode, Location
    IntValues meters; // the staged readings, in the layout's meter order
};

// Where a staged row stands in the walk: by reading date, department, serial number, account
// code and the order of staging. Rows without a date or department come first, as on SQL
// Server. Sorted here rather than by the database, so that the order is the same on every
// engine and the database need not sort wide rows.
struct StagedKey
{
    bool hasDate = false;
    qint64 date = 0;
    IntRead departmentRead = IntRead::Ok;
    int department = 0;
    QString serialNumber; // kept for the current department's rows and rows without a department
    QString accountCode;
    qint64 id = 0;
    int row = -1; // index of the current department's StagedRow, or -1

    bool operator<(const StagedKey &o) const
    {
        if (hasDate != o.hasDate)
            return !hasDate;
        if (date != o.date)
            return date < o.date;
        const bool hasDepartment = departmentRead == IntRead::Ok;
        if (hasDepartment != (o.departmentRead == IntRead::Ok))
            return !hasDepartment;
        if (department != o.department)
            return department < o.department;
        if (const int c = QString::compare(serialNumber, o.serialNumber); c != 0)
            return c < 0;
        if (const int c = QString::compare(accountCode, o.accountCode); c != 0)
            return c < 0;
        return id < o.id;
    }
};

struct TotalRow
{
    QString serialNumber;
    QString accountCode;
    QDateTime dateLastCollected;
    IntValues columns;             // TotalsLayout::totalColumns()
    std::vector<qint32> derived;   // TotalsLayout::derived, once a reading is applied
    int lastApplied = -1;          // ordinal of the last staged row folded into it; -1: untouched
};

struct DeviceRow
{
    QDateTime dateLastCollected;
    QVariant deviceName, machineCode, location;
    // Ordinal of the first staged row that gave the row the values it holds now: the rows of one
    // report give their device the same values, and the first of them would have met a refusal.
    int valueSince = -1;

    // Takes the values of the staged row with that ordinal; keeps valueSince when they are the same.
    void take(const QDateTime &date, const QVariant *details, int ordinal)
    {
        const bool same = valueSince >= 0 && date == dateLastCollected
            && (!details || (details[0] == deviceName && details[1] == machineCode && details[2] == location));
        dateLastCollected = date;
        if (details) {
            deviceName = details[0];
            machineCode = details[1];
            location = details[2];
        }
        if (!same)
            valueSince = ordinal;
    }
};

using Key = std::pair<QString, QString>; // serial number, account code (empty for device totals)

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

// A write the database refused, traced back to the staged row that caused it.
struct WriteFailure
{
    QString message;
    StopPoint stop;
};

class Run
{
public:
    Run(const TotalsLayout &layout, QSqlDatabase db, ProcessingHost &host, bool serialNumberMatched)
        : m_layout(layout)
        , m_db(std::move(db))
        , m_host(host)
        , m_dialect(db::SqlDialect::forDatabase(m_db))
        , m_serialNumberMatched(serialNumberMatched)
        , m_totalColumns(layout.totalColumns())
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
        for (;;) {
            // The statements outlive the transaction: after a failure PostgreSQL refuses to free
            // a prepared statement until the transaction is rolled back.
            QSqlQuery totals(m_db);
            QSqlQuery devices(m_db);
            // The total rows are read and written in one transaction that holds their locks.
            db::Transaction transaction(m_db, db::Transaction::Intent::Writes);
            load();
            ProgressSink *progress = firstPass ? m_host.collectionProgress() : nullptr;
            if (progress && !m_order.empty())
                progress->setRange(0, int(m_order.size()) - 1);
            std::optional<FailurePoint> stopped = walk(stop, progress);
            firstPass = false;
            m_host.beforeWriting();

            if (std::optional<WriteFailure> writeFailure = write(totals, devices)) {
                // Roll everything back and repeat up to the row whose write was refused, so
                // that the rows before it are stored and the walk tells that row.
                transaction.rollback();
                refusedWrite = writeFailure->message;
                stop = writeFailure->stop;
                continue;
            }
            transaction.commit();
            m_devicesWritten = m_devicesWritten || !m_deviceRows.isEmpty();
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

private:
    // ---- reading -------------------------------------------------------------------------

    void load()
    {
        m_staged.clear();
        m_order.clear();
        m_totals.clear();
        m_totalIndex.clear();
        m_devices.clear();
        m_deviceRows.clear();
        loadStaged();
        if (m_staged.empty())
            return;
        loadDevices();
        loadTotals();
    }

    QString stagedKeyColumns() const
    {
        return m_layout.perAccountCode ? QStringLiteral("SerialNumber, AccountCode") : QStringLiteral("SerialNumber");
    }

    void loadStaged()
    {
        QStringList meterColumns;
        for (const Meter &m : m_layout.meters)
            meterColumns << QString(m.staged);
        const QString sql = QStringLiteral("SELECT InputDataID, DepartmentID, SerialNumber, %1, ReadingDate, DeviceName, "
                                           "MachineCode, Location, %2 FROM %3")
                                .arg(m_layout.perAccountCode ? QStringLiteral("AccountCode") : QStringLiteral("NULL"),
                                     meterColumns.join(QLatin1String(", ")), m_layout.stagedTable);
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        db::exec(query, sql);
        const int meterCount = int(m_layout.meters.size());
        DateReader dates;
        while (query.next()) {
            StagedKey key;
            key.id = query.value(0).toLongLong();
            key.departmentRead = readInt32(query.value(1), key.department);
            const QDateTime readingDate = dates.read(query.value(4));
            key.hasDate = readingDate.isValid();
            key.date = key.hasDate ? readingDate.toMSecsSinceEpoch() : 0;
            const bool current = key.departmentRead == IntRead::Ok && m_department && key.department == *m_department;
            if (current || key.departmentRead != IntRead::Ok) {
                key.serialNumber = query.value(2).toString();
                key.accountCode = query.value(3).toString();
            }
            if (current) {
                // The data module holds the current department's rows only: only they are applied.
                StagedRow row;
                row.serialNumber = key.serialNumber;
                row.accountCode = key.accountCode;
                row.readingDate = readingDate;
                for (int i = 0; i < 3; ++i)
                    row.details[i] = query.value(5 + i);
                row.meters.read(query, 8, meterCount);
                key.row = int(m_staged.size());
                m_staged.push_back(std::move(row));
            }
            m_order.push_back(std::move(key));
        }
        std::sort(m_order.begin(), m_order.end());
    }

    void loadDevices()
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        db::prepare(query, QStringLiteral("SELECT SerialNumber FROM Machines WHERE DepartmentID = :DepartmentID"));
        query.bindValue(QStringLiteral(":DepartmentID"), *m_department);
        db::exec(query);
        while (query.next())
            m_devices.insert(query.value(0).toString());
    }

    // Rows of the department's totals table, with the counts it holds.
    qint64 departmentTotalRows()
    {
        QSqlQuery query(m_db);
        db::prepare(query, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DepartmentID = :DepartmentID").arg(m_layout.totalsTable));
        query.bindValue(QStringLiteral(":DepartmentID"), *m_department);
        db::exec(query);
        const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
        while (query.next()) {
        }
        return count;
    }

    void loadTotals()
    {
        QStringList columns;
        for (QLatin1String c : m_totalColumns)
            columns << QStringLiteral("T.") + QString(c);
        const QString select = QStringLiteral("SELECT T.SerialNumber, %1, T.DateLastCollected, %2 FROM %3 ")
                                   .arg(m_layout.perAccountCode ? QStringLiteral("T.AccountCode") : QStringLiteral("NULL"),
                                        columns.join(QLatin1String(", ")),
                                        m_dialect.lockedTable(m_layout.totalsTable, QStringLiteral("T")));
        // Only the total rows that staged rows of the department name; when the staged rows name
        // most of the department's rows (a whole collection), reading them all is cheaper than
        // picking them out.
        const bool wholeDepartment = qint64(m_staged.size()) * 2 >= departmentTotalRows();
        const QString join = m_layout.perAccountCode
            ? QStringLiteral("S.SerialNumber = T.SerialNumber AND S.AccountCode = T.AccountCode")
            : QStringLiteral("S.SerialNumber = T.SerialNumber");
        // The rows are locked until the step commits: a billing on another workstation waits
        // rather than being undone by the billing amounts written here.
        const QString sql = (wholeDepartment
            ? select + QStringLiteral(" WHERE T.DepartmentID = :DepartmentID")
            : select + QStringLiteral(" INNER JOIN (SELECT DISTINCT %1 FROM %2 WHERE DepartmentID = :StagedDepartment) S "
                                      "ON %3 WHERE T.DepartmentID = :DepartmentID")
                           .arg(stagedKeyColumns(), m_layout.stagedTable, join)) + m_dialect.lockRows(QStringLiteral("T"));
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        db::prepare(query, sql);
        if (!wholeDepartment)
            query.bindValue(QStringLiteral(":StagedDepartment"), *m_department);
        query.bindValue(QStringLiteral(":DepartmentID"), *m_department);
        db::exec(query);
        const int count = int(m_totalColumns.size());
        DateReader dates;
        while (query.next()) {
            TotalRow row;
            row.serialNumber = query.value(0).toString();
            row.accountCode = query.value(1).toString();
            row.dateLastCollected = dates.read(query.value(2));
            row.columns.read(query, 3, count);
            m_totalIndex.insert(Key(row.serialNumber, row.accountCode), int(m_totals.size()));
            m_totals.push_back(std::move(row));
        }
    }

    // ---- folding -------------------------------------------------------------------------

    // Applies the staged rows in order, up to the stop point or the first failure, and tells
    // where it stopped.
    std::optional<FailurePoint> walk(StopPoint stop, ProgressSink *progress)
    {
        QString noted; // the last column noted; kept from row to row
        const int meterCount = int(m_layout.meters.size());
        std::vector<qint64> cumulative(meterCount);
        std::vector<qint32> derived(m_layout.derived.size());

        for (int ordinal = 0; ordinal < int(m_order.size()); ++ordinal) {
            const StagedKey &key = m_order[ordinal];
            // Step1 reads the department as an integer first.
            if (key.departmentRead != IntRead::Ok)
                return FailurePoint{readFailure(key.departmentRead, QStringLiteral("DepartmentID")), key.serialNumber,
                                    key.accountCode, Step1, noted};
            if (key.row >= 0) {
                const StagedRow &row = m_staged[key.row];
                auto at = [&](const QString &step, const QString &message = QString()) {
                    return FailurePoint{message, row.serialNumber, row.accountCode, step, noted};
                };

                // Step1: the total row and the device row, and the reading date.
                const auto found = m_totalIndex.constFind(Key(row.serialNumber, m_layout.perAccountCode ? row.accountCode : QString()));
                const bool accepted = found != m_totalIndex.cend() && m_devices.contains(row.serialNumber)
                    && row.readingDate.isValid()
                    && (!m_totals[*found].dateLastCollected.isValid() || row.readingDate > m_totals[*found].dateLastCollected);
                if (accepted) {
                    TotalRow &total = m_totals[*found];
                    if (stop.ordinal == ordinal && !stop.afterTotalRow) {
                        if (!m_layout.notedWhileWritingTotals.isEmpty())
                            noted = QString(m_layout.notedWhileWritingTotals);
                        return at(Step4);
                    }

                    // Step2: every value the rule needs, as strict integers.
                    if (const int bad = row.meters.unreadable; bad >= 0)
                        return at(Step2, readFailure(row.meters.unreadableRead, QString(m_layout.meters[bad].staged)));
                    if (const int bad = total.columns.unreadable; bad >= 0)
                        return at(Step2, readFailure(total.columns.unreadableRead, QString(m_totalColumns[bad])));

                    // Step3: the counter rule, meter by meter.
                    for (int m = 0; m < meterCount; ++m) {
                        cumulative[m] = nextCumulative(row.meters.values[m], total.columns.values[2 * m],
                                                       total.columns.values[2 * m + 1]);
                        if (!fitsInt32(cumulative[m]))
                            return at(Step3, outOfRange(QString(m_layout.meters[m].cumulative), cumulative[m]));
                    }

                    // Step4: the total row, written whole or not at all.
                    if (!m_layout.notedWhileWritingTotals.isEmpty())
                        noted = QString(m_layout.notedWhileWritingTotals);
                    for (size_t d = 0; d < m_derivedTerms.size(); ++d) {
                        qint64 sum = 0;
                        for (const auto &[index, sign] : m_derivedTerms[d]) {
                            const qint64 value = (index % 2 == 1 && index < 2 * meterCount) ? cumulative[index / 2]
                                                                                              : total.columns.values[index];
                            sum += sign * value;
                        }
                        if (!fitsInt32(sum))
                            return at(Step4, outOfRange(QString(m_layout.derived[d].column), sum));
                        derived[d] = qint32(sum);
                    }
                    for (int m = 0; m < meterCount; ++m) {
                        total.columns.values[2 * m] = row.meters.values[m];
                        total.columns.values[2 * m + 1] = qint32(cumulative[m]);
                    }
                    total.derived = derived;
                    total.dateLastCollected = row.readingDate;
                    total.lastApplied = ordinal;

                    // Step5: the device row.
                    if (stop.ordinal == ordinal && stop.afterTotalRow) {
                        if (m_serialNumberMatched)
                            noted = DeviceColumns.last();
                        return at(Step5);
                    }
                    m_deviceRows[row.serialNumber].take(row.readingDate, m_serialNumberMatched ? row.details : nullptr, ordinal);
                    if (m_serialNumberMatched)
                        noted = DeviceColumns.last();
                }
            }
            if (progress)
                progress->setPosition(ordinal);
            m_host.letEventsRun();
        }
        return std::nullopt;
    }

    // ---- writing -------------------------------------------------------------------------

    // An UPDATE of named columns of one row, found by its key columns. Values are bound by name:
    // Qt binds positional values through a placeholder text it formats for every call, which
    // costs more than the database's own work on wide rows.
    class RowUpdate
    {
    public:
        RowUpdate(const QString &table, const QStringList &columns, const QStringList &keys)
        {
            QStringList sets, where;
            for (const QString &c : columns) {
                sets << c + QStringLiteral(" = :") + c;
                m_placeholders << QLatin1Char(':') + c;
            }
            for (const QString &k : keys) {
                where << k + QStringLiteral(" = :Key") + k;
                m_placeholders << QStringLiteral(":Key") + k;
            }
            m_sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(table, sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND ")));
        }
        const QString &sql() const { return m_sql; }
        const QString &placeholder(int i) const { return m_placeholders.at(i); }

    private:
        QString m_sql;
        QStringList m_placeholders;
    };

    RowUpdate totalUpdate() const
    {
        QStringList columns;
        for (const Meter &m : m_layout.meters)
            columns << QString(m.last) << QString(m.cumulative);
        columns << QStringLiteral("DateLastCollected");
        for (const DerivedColumn &d : m_layout.derived)
            columns << QString(d.column);
        QStringList keys{QStringLiteral("DepartmentID"), QStringLiteral("SerialNumber")};
        if (m_layout.perAccountCode)
            keys << QStringLiteral("AccountCode");
        return RowUpdate(m_layout.totalsTable, columns, keys);
    }

    RowUpdate deviceUpdate() const
    {
        QStringList columns{QStringLiteral("DateLastCollected")};
        if (m_serialNumberMatched)
            columns << DeviceColumns;
        return RowUpdate(QStringLiteral("Machines"), columns, {QStringLiteral("DepartmentID"), QStringLiteral("SerialNumber")});
    }

    static void execUpdate(QSqlQuery &query, const QString &what)
    {
        db::exec(query);
        if (query.numRowsAffected() == 0)
            throw db::DbError(QStringLiteral("%1 no longer exists").arg(what));
    }

    // Writes every touched row; tells which staged row a refused write belongs to.
    std::optional<WriteFailure> write(QSqlQuery &totals, QSqlQuery &devices)
    {
        const int meterCount = int(m_layout.meters.size());
        const bool anyTotal = std::any_of(m_totals.cbegin(), m_totals.cend(),
                                          [](const TotalRow &row) { return row.lastApplied >= 0; });
        if (!anyTotal && m_deviceRows.isEmpty())
            return std::nullopt; // no row was accepted: nothing to write
        int written = 0;
        auto breathe = [&] {
            if (++written % 256 == 0)
                m_host.letEventsRun();
        };

        // Rows applied from one report share their date: format it once.
        QDateTime boundDate;
        QVariant boundDateValue;
        const RowUpdate totalUpdate = this->totalUpdate();
        db::prepare(totals, totalUpdate.sql());
        for (const TotalRow &row : m_totals) {
            if (row.lastApplied < 0)
                continue;
            int p = 0;
            for (int m = 0; m < meterCount; ++m) {
                totals.bindValue(totalUpdate.placeholder(p++), row.columns.values[2 * m]);
                totals.bindValue(totalUpdate.placeholder(p++), row.columns.values[2 * m + 1]);
            }
            if (row.dateLastCollected != boundDate) {
                boundDate = row.dateLastCollected;
                boundDateValue = m_dialect.dateTimeValue(boundDate);
            }
            totals.bindValue(totalUpdate.placeholder(p++), boundDateValue);
            for (qint32 v : row.derived)
                totals.bindValue(totalUpdate.placeholder(p++), v);
            totals.bindValue(totalUpdate.placeholder(p++), *m_department);
            totals.bindValue(totalUpdate.placeholder(p++), row.serialNumber);
            if (m_layout.perAccountCode)
                totals.bindValue(totalUpdate.placeholder(p++), row.accountCode);
            try {
                execUpdate(totals, QStringLiteral("The %1 row").arg(m_layout.totalsTable));
            } catch (const db::DbError &e) {
                // Refused at its last fold; an earlier fold's value may yet be stored.
                return WriteFailure{e.message(), StopPoint{row.lastApplied, false}};
            }
            breathe();
        }

        const RowUpdate deviceUpdate = this->deviceUpdate();
        db::prepare(devices, deviceUpdate.sql());
        for (auto it = m_deviceRows.cbegin(); it != m_deviceRows.cend(); ++it) {
            const DeviceRow &row = it.value();
            int p = 0;
            devices.bindValue(deviceUpdate.placeholder(p++), m_dialect.dateTimeValue(row.dateLastCollected));
            if (m_serialNumberMatched) {
                devices.bindValue(deviceUpdate.placeholder(p++), row.deviceName);
                devices.bindValue(deviceUpdate.placeholder(p++), row.machineCode);
                devices.bindValue(deviceUpdate.placeholder(p++), row.location);
            }
            devices.bindValue(deviceUpdate.placeholder(p++), *m_department);
            devices.bindValue(deviceUpdate.placeholder(p++), it.key());
            try {
                execUpdate(devices, QStringLiteral("The Machines row"));
            } catch (const db::DbError &e) {
                return WriteFailure{e.message(), StopPoint{row.valueSince, true}};
            }
            breathe();
        }
        return std::nullopt;
    }

public:
    bool devicesWritten() const { return m_devicesWritten; }

private:

    const TotalsLayout &m_layout;
    QSqlDatabase m_db;
    ProcessingHost &m_host;
    db::SqlDialect m_dialect;
    bool m_serialNumberMatched;
    std::vector<QLatin1String> m_totalColumns;
    std::vector<std::vector<std::pair<int, int>>> m_derivedTerms; // (total column index, sign)

    std::optional<int> m_department;
    std::vector<StagedKey> m_order;  // every staged row, in the order of the walk
    std::vector<StagedRow> m_staged; // the current department's rows
    QSet<QString> m_devices;
    std::vector<TotalRow> m_totals;
    QHash<Key, int> m_totalIndex;
    QHash<QString, DeviceRow> m_deviceRows;
    bool m_devicesWritten = false;
};

} // namespace

TotalsUpdate::TotalsUpdate(const TotalsLayout &layout, QSqlDatabase db, ProcessingHost &host, bool serialNumberMatched)
    : m_layout(layout)
    , m_db(std::move(db))
    , m_host(host)
    , m_serialNumberMatched(serialNumberMatched)
{
}

void TotalsUpdate::run()
{
    Run run(m_layout, m_db, m_host, m_serialNumberMatched);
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
        throw TotalsStepError(QString::fromUtf8(e.what()), QString(), QString(), QString(), QString());
    }
}

} // namespace quelt
