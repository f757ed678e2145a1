#pragma once

#include "support/TestDatabase.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace quelt::tool::test {

// Keys of the sample data.
struct Sample
{
    int north = 0; // SN0001, SN0002; accounts 100, 200; groups Sales (100, 200) and Office (100)
    int south = 0; // SN0001; account 100; group Yard (100)
    int west = 0; // SN0009; account 900
    int sales = 0;
    int office = 0;
    int yard = 0;
};

// A fresh database of one engine with the sample data, and a tool folder whose QueltDB.ini
// reaches it (the program folder points there while the fixture lives).
class ToolFixture
{
public:
    explicit ToolFixture(const QString &engine);
    ~ToolFixture();

    // Opens the database, writes QueltDB.ini and the sample; false with errorText() on failure.
    bool open();
    QString errorText() const { return m_error; }
    bool needsServer() const { return m_db.needsServer(); }

    QSqlDatabase db() const { return m_db.db(); }
    QString folder() const { return m_folder.path() + QLatin1Char('/'); }
    const Sample &sample() const { return m_sample; }

    // Every row of a table (those of one department when departmentId >= 0), one text per row,
    // sorted: for comparing a table before and after.
    QStringList rows(const QString &table, int departmentId = -1) const;
    // The rows of every table the tool touches or must leave alone.
    QStringList snapshot(int departmentId = -1) const;
    int count(const QString &table, const QString &condition = QString(), const QVariantMap &values = {}) const;
    // One row's columns by name (the first row the condition finds).
    QVariantMap row(const QString &table, const QString &condition, const QVariantMap &values) const;

    // Makes every `event` ("DELETE" or "UPDATE") on the table fail, as a lock time-out would.
    void failOn(const QString &table, const QString &event);

    void exec(const QString &sql, const QVariantMap &values = {}) const;

private:
    void seed();
    void insert(const QString &table, const QVariantMap &values) const;
    int insertWithKey(const QString &table, const QVariantMap &values, const QString &key) const;
    void setTotals(const QString &table, const QString &condition, const QVariantMap &values, int base) const;

    quelt::test::TestDatabase m_db;
    QTemporaryDir m_folder;
    Sample m_sample;
    QString m_error;
};

} // namespace quelt::tool::test
