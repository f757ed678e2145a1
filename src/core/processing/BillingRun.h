#pragma once

#include <QSqlDatabase>

namespace quelt {

class MessageSink;
class ProcessingHost;

// Closes a billing cycle of the current department ("Mark As Billed...").
class BillingRun
{
public:
    BillingRun(QSqlDatabase db, ProcessingHost &host, MessageSink &messages);

    // Writes one BillingHistory row for each of the department's Clicks rows with unbilled pages
    // (CumulativeTotal > TotalBilledFor) whose device row exists, priced with that device's click
    // charges in fixed point, then moves those rows' billed totals up to their cumulative totals.
    // Both happen in one transaction: either the history rows and the marking are stored
    // together or neither is, so a failure can never leave history for pages that stay unbilled.
    // The rows are locked when they are read (the whole database on SQLite), and each is marked
    // with the counted pages that were read: pages that another workstation's collection adds
    // meanwhile stay to bill, and a second marking at the same time waits and finds nothing.
    // Every row of one marking gets the same billing date, the server's time when it starts.
    // Afterwards the detail queries are reopened. A failure shows "Error in
    // dmADOQuelt.MarkAsBilled." with its cause and returns normally.
    void MarkAsBilled();

private:
    void markDepartment(int departmentId);

    QSqlDatabase m_db;
    ProcessingHost &m_host;
    MessageSink &m_messages;
};

} // namespace quelt
