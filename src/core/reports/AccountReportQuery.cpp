/*
 * Builds the texts that replace the filter, department and order lines of an account report
 * statement, and the values of the parameters those texts name. replaceLines asks linesOf for the
 * type's three line numbers, writes each text through SqlLines::setLine, and then fills a map with
 * only the parameters that the written texts mention. filterParameter keeps each map key equal to
 * the placeholder that filterText writes. No function keeps state, so calls can come in any order.
 */
#include "AccountReportQuery.h"

#include "core/db/ReportQueryLines.h"

namespace quelt::reports {

namespace {

// The parameter each type's filter line names.
QString filterParameter(AccountReportType type)
{
    // Each name is the filterText placeholder without its colon; for example, Machine gives
    // "SerialNumber" for ":SerialNumber".
    switch (type) {
    case AccountReportType::AccountCode:
        return QStringLiteral("AccountCode");
    case AccountReportType::Machine:
        return QStringLiteral("SerialNumber");
    case AccountReportType::Group:
        return QStringLiteral("GroupID");
    }
    return {};
}

} // namespace

AccountReportQuery::Lines AccountReportQuery::linesOf(AccountReportType type)
{
    // Group has its own three lines, while AccountCode and Machine share the account lines and
    // differ only in the texts written into them.
    if (type == AccountReportType::Group)
        return {db::ReportQueryLines::GroupFilterLine, db::ReportQueryLines::GroupDepartmentLine,
                db::ReportQueryLines::GroupOrderLine};
    return {db::ReportQueryLines::AccountFilterLine, db::ReportQueryLines::AccountDepartmentLine,
            db::ReportQueryLines::AccountOrderLine};
}

QString AccountReportQuery::filterText(AccountReportType type, bool singleReport)
{
    // A report over all keys empties the filter line, so no key limit remains and replaceLines
    // binds no key parameter.
    if (!singleReport)
        return QString();
    // Each ends with a closing parenthesis and one blank.
    switch (type) {
    case AccountReportType::AccountCode:
        return QStringLiteral("AND ( A.AccountCode = :AccountCode) ");
    case AccountReportType::Machine:
        return QStringLiteral("AND (C.SerialNumber  = :SerialNumber) ");
    case AccountReportType::Group:
        return QStringLiteral("AND ( G.GroupID = :GroupID) ");
    }
    return QString();
}

QString AccountReportQuery::departmentText(bool allDepartments)
{
    // The text is empty when every department is shown, which leaves ":DepartmentID" out of the
    // statement.
    return allDepartments ? QString() : QStringLiteral("AND ( D.DepartmentID = :DepartmentID )");
}

QString AccountReportQuery::orderText(AccountReportType type, AccountReportOrdering ordering)
{
    using O = AccountReportOrdering;
    switch (type) {
    case AccountReportType::AccountCode:
        // The account code report offers only ByMachine and ByTotalClicks; ByUser or ByAccountCode
        // breaks to the empty return and blanks the order line. Every ordering starts with
        // C.DepartmentID so that each department's rows stay together.
        if (ordering == O::ByMachine)
            return QStringLiteral("ORDER BY C.DepartmentID, A.AccountCode, C.SerialNumber");
        if (ordering == O::ByTotalClicks)
            return QStringLiteral("ORDER BY C.DepartmentID, A.AccountCode, C.CumulativeTotal");
        break;
    // The device report offers ByUser, ByAccountCode and ByTotalClicks, and ByMachine falls
    // through to the empty text.
    case AccountReportType::Machine:
        if (ordering == O::ByUser)
            return QStringLiteral("ORDER BY C.DepartmentID, C.SerialNumber, A.UserName");
        if (ordering == O::ByAccountCode)
            return QStringLiteral("ORDER BY C.DepartmentID, C.SerialNumber, A.AccountCode");
        if (ordering == O::ByTotalClicks)
            return QStringLiteral("ORDER BY C.DepartmentID, C.SerialNumber, C.CumulativeTotal");
        break;
    case AccountReportType::Group:
        // The template's sections are the group's name and then the account code: the key follows
        // the name so that two groups whose names compare equal (letter case, trailing blanks on SQL
        // Server) never interleave, and the account code follows the user name so that two codes
        // of one user never do.
        if (ordering == O::ByUser)
            return QStringLiteral(
                "ORDER BY C.DepartmentID, G.Name, G.GroupID, A.UserName, A.AccountCode, C.SerialNumber");
        // ByMachine and ByTotalClicks are not offered for groups and give the empty text.
        if (ordering == O::ByAccountCode)
            return QStringLiteral("ORDER BY C.DepartmentID, G.Name, G.GroupID, A.AccountCode, C.SerialNumber");
        break;
    }
    return QString();
}

QVariantMap AccountReportQuery::replaceLines(db::SqlLines &statement, const AccountReportChoice &choice,
                                             const QVariant &currentDepartmentId)
{
    // The line numbers depend on the type, so a Group choice writes only the group lines.
    const Lines lines = linesOf(choice.type);
    statement.setLine(lines.filterLine, filterText(choice.type, choice.singleReport));
    statement.setLine(lines.departmentLine, departmentText(choice.allDepartments));
    statement.setLine(lines.orderLine, orderText(choice.type, choice.ordering));

    QVariantMap parameters;
    // A parameter is added only when its text was written; for example, singleReport false with
    // allDepartments true gives an empty map for a statement whose filter and department lines are
    // both empty.
    if (choice.singleReport)
        parameters.insert(filterParameter(choice.type), choice.chosenKey);
    if (!choice.allDepartments)
        parameters.insert(QStringLiteral("DepartmentID"), currentDepartmentId);
    return parameters;
}

} // namespace quelt::reports
