#pragma once

#include <QObject>
#include <QSqlRecord>
#include <QVariant>

#include <functional>

namespace quelt::db {

// A row that is being added or edited: the insert and edit modes of a data set. Controls write
// into it at once; post() hands it to the store function (the data module's rules for its table),
// cancel() drops it. Nothing reaches the database before post().
//
//   PendingRow row([&dm](QSqlRecord &r) { dm.postDepartment(r); });
//   row.insert(dm.newDepartmentRecord());   // or row.edit(dm.currentDepartment())
//   row.setValue("Name", "Sales");          // what the dialog's controls do
//   row.post();                             // stores it; the row is no longer pending
class PendingRow : public QObject
{
    Q_OBJECT

public:
    enum class State { Browse, Insert, Edit };
    using Store = std::function<void(QSqlRecord &record)>;

    explicit PendingRow(Store store, QObject *parent = nullptr);

    State state() const { return m_state; }
    bool isPending() const { return m_state != State::Browse; }

    // Starts a new row with these values, or an edit of an existing row.
    void insert(const QSqlRecord &values);
    void edit(const QSqlRecord &current);

    QVariant value(const QString &field) const;
    // Writes a field of the pending row; a field the row does not have is refused (false).
    bool setValue(const QString &field, const QVariant &value);
    QSqlRecord record() const { return m_record; }

    // Stores the pending row (nothing happens when none is pending). When storing fails the row
    // stays pending with everything written into it and the failure is passed on.
    void post();
    // Drops the pending row.
    void cancel();

Q_SIGNALS:
    // The row was started, stored or dropped: controls read every field again.
    void stateChanged(quelt::db::PendingRow::State state);
    void valueChanged(const QString &field);

private:
    void setState(State state);

    Store m_store;
    QSqlRecord m_record;
    State m_state = State::Browse;
};

} // namespace quelt::db
