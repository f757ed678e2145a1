#pragma once

#include "report/engine/PreparedReport.h"
#include "report/engine/Report.h"
#include "AccountsDataSet.h"
#include "ScriptedProgress.h"

#include "core/common/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quelt::test {

class FixedClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15), Qt::UTC); }
};

// A fixture of tests/report/fixtures.
QString reportFixture(const QString &name);

// One account row of the "Accounts" data set that fixtures/accounts.fr3 reads.
struct AccountRow
{
    QString department;
    QString account;
    QString device;
    int pages;
    double cost;
    QDateTime billed = {};
};

// Registers the rows as the data set "Accounts".
void addAccounts(report::Report &report, const QList<AccountRow> &rows);

// The texts of a page, top to bottom and left to right.
QStringList pageTexts(const report::PreparedPage &page);
// The first text item that reads exactly `text` on the page, or nullptr.
const report::PreparedItem *findText(const report::PreparedPage &page, const QString &text);

} // namespace quelt::test
