#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <QSqlQuery>

#include <functional>

namespace quelt::db {

// One data set of the data module: a statement with named parameters, its rows and a current row
// (the cursor), shown to views as a read-only table model.
//
// - Every row is read when the data set opens and the statement is finished at once: no result
//   stays open on the connection (FreeTDS allows one active result per connection).
// - A data set may follow a master: whenever the master's current row changes, or the master opens,
//   closes or re-reads, an open follower runs again with each named parameter taken from the field
//   of the same name in the master's current row (NULL when the master has no row) and stands on its
//   first row. This is how every department-scoped list follows the current department.
// - Values are normalised across engines: date-times become naive QDateTimes, flags bools, money
//   the exact text of Money::toString(); column names come in their mixed-case spelling.
// - Calculated fields are appended after the statement's columns.
class DataSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Calculation = std::function<QVariant(const QSqlRecord &)>;

    explicit DataSet(const QString &name, QObject *parent = nullptr);

    // The component name ("atblMachines", "aqryMachinesMaster", ...).
    QString name() const { return m_name; }

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const { return m_db; }
    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    // Parameters that no master supplies (":Name" -> value); a master's field of the same name wins.
    void setParameter(const QString &name, const QVariant &value);
    void setMaster(DataSet *master);
    DataSet *master() const { return m_master; }
    // The fields that identify a row; refresh() returns to the row with the same values.
    void setKeyFields(const QStringList &fields) { m_keyFields = fields; }
    QStringList keyFields() const { return m_keyFields; }
    void addCalculatedField(const QString &name, Calculation calculation);
    // A data set that reads its rows only when they are first used (still all at once): for large
    // tables that nothing shows, so that moving the department does not read them in vain. Such a
    // data set must not be the master of another.
    void setReadOnDemand(bool onDemand) { m_readOnDemand = onDemand; }
    bool readOnDemand() const { return m_readOnDemand; }

    // Runs the statement and reads every row; the current row becomes the first. Throws DbError.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Reads the rows again, keeping the current row (by its key fields) when it is still there.
    void refresh();

    // These read a read-on-demand data set first (and may throw DbError then).
    int currentRow() const;
    bool isEmpty() const { return count() == 0; }
    int count() const;
    // Moves the cursor; followers run again. An out-of-range row is refused (false).
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    // Moves to the first row whose fields equal the values exactly; false (cursor unchanged) when none.
    bool locate(const QVariantMap &values);
    // The row that locate() would move to, or -1.
    int find(const QVariantMap &values) const;

    // The current row (an empty record of the right fields when there is none).
    QSqlRecord currentRecord() const;
    QVariant value(const QString &field) const;
    QSqlRecord recordAt(int row) const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &field) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The cursor moved to another row (also after open, close and refresh); -1 = no row.
    void currentRowChanged(int row);
    // The rows were read again (open, refresh) or dropped (close).
    void reopened();

private:
    void masterMoved();
    void load(bool keepCurrent);
    // Reads the rows of a read-on-demand data set that is open but not yet read. Throws DbError.
    void ensureRead() const;
    void read(const QVariantMap &keep, bool report);
    QSqlQuery runStatement() const;
    void setCurrent(int row, bool force);
    QVariant normalised(const QString &field, const QVariant &value) const;

    QString m_name;
    QSqlDatabase m_db;
    QString m_sql;
    QVariantMap m_parameters;
    QPointer<DataSet> m_master;
    QStringList m_keyFields;
    QList<QPair<QString, Calculation>> m_calculated;

    bool m_readOnDemand = false;
    bool m_open = false;
    mutable bool m_unread = false;
    QVariantMap m_pendingKeep;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_current = -1;
};

} // namespace quelt::db
