#include "BillingRun.h"

#include "ProcessingHost.h"
#include "ProcessingRun.h"

#include "core/common/ExceptionText.h"
#include "core/common/FailureText.h"
#include "core/common/MessageSink.h"
#include "core/db/DataModuleName.h"
#include "core/db/DbError.h"
#include "core/db/DepartmentLock.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "core/db/Transaction.h"

#include <QSqlQuery>

#include <optional>
#include <vector>

namespace quelt {

namespace column = db::schema::column;
namespace schema = db::schema;

namespace {

// The rows to bill, with their device's charges (none when the row has no device row: it is
// marked but gets no history row), and the counted pages that the marking moves to billed. The
// rows are locked until the marking commits, so the history and the marking see the same pages.
QString unbilledRows(const db::SqlDialect &dialect)
{
    return QStringLiteral(
               "SELECT C.AccountCode, C.SerialNumber, C.BillingAmountBW, C.BillingAmountColour, "
               "C.CumulativeTotal, C.CumulativeTotalBW, C.CumulativeTotalColour, "
               "M.SerialNumber, M.ClickChargeBW, M.ClickChargeColour "
               "FROM %1 LEFT JOIN Machines M ON M.DepartmentID = C.DepartmentID AND M.SerialNumber = C.SerialNumber "
               "WHERE C.DepartmentID = :DepartmentID AND C.CumulativeTotal > C.TotalBilledFor "
               "ORDER BY C.SerialNumber, C.AccountCode%2")
        .arg(dialect.lockedTable(QStringLiteral("Clicks"), QStringLiteral("C")), dialect.lockRows(QStringLiteral("C")));
}

// aqryUpdateBillingHistory, one row at a time.
const QString aqryUpdateBillingHistory
    = QStringLiteral("INSERT INTO BillingHistory (AccountCode, DepartmentID, SerialNumber, AmountBilledForBW, "
                     "AmountBilledForColour, BillingDate, AmountBilledForTotal) VALUES (?, ?, ?, ?, ?, ?, ?)");

// aqryMarkAsBilled for one row read above: its billed totals become the counted pages that were
// read and priced, not whatever a later statement would find.
const QString aqryMarkAsBilled = QStringLiteral(
    "UPDATE Clicks "
    "SET BillingAmountBW = 0, "
    "    BillingAmountColour = 0, "
    "    TotalBilledFor = :CumulativeTotal, "
    "    TotalBilledForBW = :CumulativeTotalBW, "
    "    TotalBilledForColour = :CumulativeTotalColour, "
    "    BillingAmountDate = :BillingDate "
    "WHERE DepartmentID = :DepartmentID AND SerialNumber = :SerialNumber AND AccountCode = :AccountCode");

struct UnbilledRow
{
    QVariant accountCode;
    QVariant serialNumber;
    QVariant cumulativeTotal, cumulativeTotalBW, cumulativeTotalColour;
    bool hasDevice = false;
    std::optional<Money> amountBW; // nothing when the charge or the page count is NULL
    std::optional<Money> amountColour;
};

// Reads a page count; NULL gives nothing, as it does in SQL arithmetic.
std::optional<qint64> pages(const QVariant &value, const char *column)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 count = value.toLongLong(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("%1 does not hold an integer").arg(QLatin1String(column)));
    return count;
}

std::optional<Money> charge(const QVariant &value, const char *column)
{
    if (value.isNull())
        return std::nullopt;
    const std::optional<Money> money = Money::fromVariant(value);
    if (!money)
        throw db::DbError(QStringLiteral("%1 does not hold an amount").arg(QLatin1String(column)));
    return money;
}

std::optional<Money> amount(const std::optional<Money> &price, const std::optional<qint64> &count)
{
    if (!price || !count)
        return std::nullopt;
    return price->times(*count); // throws std::overflow_error when it does not fit
}

QVariant bindable(const std::optional<Money> &money)
{
    return money ? money->toVariant() : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

BillingRun::BillingRun(QSqlDatabase db, ProcessingHost &host, MessageSink &messages)
    : m_db(std::move(db))
    , m_host(host)
    , m_messages(messages)
{
}

void BillingRun::MarkAsBilled()
{
    try {
        if (const std::optional<int> department = m_host.currentDepartmentId())
            markDepartment(*department);
        m_host.reopenBillingDetails();
    } catch (const std::exception &e) {
        m_messages.error(failureText(db::DataModuleName, QStringLiteral("MarkAsBilled"), exceptionText(e)));
    }
}

void BillingRun::markDepartment(int departmentId)
{
    const db::SqlDialect dialect = db::SqlDialect::forDatabase(m_db);
    // The statements outlive the transaction: after a failure PostgreSQL refuses to free a
    // prepared statement until the transaction is rolled back.
    QSqlQuery insert(m_db);
    QSqlQuery update(m_db);
    db::Transaction transaction(m_db, db::Transaction::Intent::Writes);
    db::DepartmentLock::take(m_db, departmentId);

    std::vector<UnbilledRow> rows;
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        db::prepare(query, unbilledRows(dialect));
        query.bindValue(schema::bindName(column::DepartmentID), departmentId);
        db::exec(query);
        while (query.next()) {
            UnbilledRow row;
            row.accountCode = query.value(0);
            row.serialNumber = query.value(1);
            row.cumulativeTotal = query.value(4);
            row.cumulativeTotalBW = query.value(5);
            row.cumulativeTotalColour = query.value(6);
            row.hasDevice = !query.value(7).isNull();
            if (row.hasDevice) {
                row.amountBW
                    = amount(charge(query.value(8), "ClickChargeBW"), pages(query.value(2), "BillingAmountBW"));
                row.amountColour
                    = amount(charge(query.value(9), "ClickChargeColour"), pages(query.value(3), "BillingAmountColour"));
            }
            rows.push_back(std::move(row));
        }
    }
    m_host.beforeWriting();
    if (rows.empty())
        return; // nothing to bill: nothing written

    // One billing date for the whole marking: the server's current date and time.
    QDateTime billingDate;
    {
        QSqlQuery query(m_db);
        db::exec(query, QStringLiteral("SELECT ") + dialect.currentDateTime());
        if (query.next())
            billingDate = readDateTime(query.value(0));
        while (query.next()) {}
        if (!billingDate.isValid())
            throw db::DbError(QStringLiteral("The server gave no current date and time"));
    }
    const QVariant billingDateValue = dialect.dateTimeValue(billingDate);

    db::prepare(insert, aqryUpdateBillingHistory);
    db::prepare(update, aqryMarkAsBilled);
    for (const UnbilledRow &row : rows) {
        if (row.hasDevice) {
            std::optional<Money> total;
            if (row.amountBW && row.amountColour)
                total = *row.amountBW + *row.amountColour;
            insert.bindValue(0, row.accountCode);
            insert.bindValue(1, departmentId);
            insert.bindValue(2, row.serialNumber);
            insert.bindValue(3, bindable(row.amountBW));
            insert.bindValue(4, bindable(row.amountColour));
            insert.bindValue(5, billingDateValue);
            insert.bindValue(6, bindable(total));
            db::exec(insert);
        }
        update.bindValue(QStringLiteral(":CumulativeTotal"), row.cumulativeTotal);
        update.bindValue(QStringLiteral(":CumulativeTotalBW"), row.cumulativeTotalBW);
        update.bindValue(QStringLiteral(":CumulativeTotalColour"), row.cumulativeTotalColour);
        update.bindValue(QStringLiteral(":BillingDate"), billingDateValue);
        update.bindValue(schema::bindName(column::DepartmentID), departmentId);
        update.bindValue(schema::bindName(column::SerialNumber), row.serialNumber);
        update.bindValue(schema::bindName(column::AccountCode), row.accountCode);
        db::exec(update);
    }

    transaction.commit();
}

} // namespace quelt
