#pragma once

#include "core/db/SqlLines.h"

#include <QVariant>
#include <QVariantMap>

namespace quelt::reports {

// The three account reports: by account code, by device and by group of account codes.
enum class AccountReportType {
    AccountCode,
    Machine,
    Group
};

// The ordering options of the account report dialog; each type offers some of them.
enum class AccountReportOrdering {
    ByMachine,
    ByTotalClicks,
    ByUser,
    ByAccountCode
};

// What the user chose in the account report dialog.
struct AccountReportChoice
{
    AccountReportType type = AccountReportType::AccountCode;
    // One account code, device or group (its key in chosenKey) instead of all of them.
    bool singleReport = true;
    bool allDepartments = false;
    AccountReportOrdering ordering = AccountReportOrdering::ByMachine;
    // The chosen account code, serial number or GroupID of a single report.
    QVariant chosenKey;
};

// How a choice rewrites the filter, department and order lines of its type's query.
//
// The chosen key is never written into the statement: the filter line names a parameter
// (":AccountCode", ":SerialNumber", ":GroupID") that is bound to it, so that no text the database
// holds can change what the statement does, and a code outside the database's code page still
// matches its own rows. The department line names ":DepartmentID" only for the current department.
// Every replacement rewrites all three lines, so nothing of an earlier choice carries over.
class AccountReportQuery
{
public:
    struct Lines
    {
        int filterLine;
        int departmentLine;
        int orderLine;
    };
    static Lines linesOf(AccountReportType type);

    static QString filterText(AccountReportType type, bool singleReport);
    static QString departmentText(bool allDepartments);
    // Empty for an ordering the type does not offer.
    static QString orderText(AccountReportType type, AccountReportOrdering ordering);

    // Replaces the three lines of the type's statement and returns the values of the parameters it
    // now names (name without the colon -> value).
    static QVariantMap replaceLines(db::SqlLines &statement, const AccountReportChoice &choice,
                                    const QVariant &currentDepartmentId);
};

} // namespace quelt::reports
