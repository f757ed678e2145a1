#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace quelt::test {

// A small billing database for the main window's tests:
//   "Head Office": devices 27000111 (stand-alone, no totals yet), 35012345 and 35054321; account
//     codes 1001 Alice Morgan, 1002 Ben Ortiz and 2001 (no name); totals per device and account
//     code, one of them (9999) of an account code that is not registered; two billing-history rows
//     of 1001.
//   "Warehouse": no devices; one account code without totals.
//   "Branch": device 35012345 again (another model) with account code 1001 (Carol), so that
//     department scoping shows: the same keys in two departments.
struct MainWindowFixture
{
    int headOffice = -1;
    int warehouse = -1;
    int branch = -1;

    // Fills an empty database with the rows above; QFAIL-free: returns the error text or empty.
    QString fill(QSqlDatabase db);

    // Inserts one row with bound values through the engine's dialect; returns the error or empty.
    static QString insert(QSqlDatabase db, const QString &table, const QVariantMap &values);
    // The number of rows of a table; -1 when it cannot be read.
    static int count(QSqlDatabase db, const QString &table);
};

} // namespace quelt::test
