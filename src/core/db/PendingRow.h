#pragma once

#include <QObject>
#include <QSqlRecord>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace quelt::db {

// A row that is being added or edited: the insert and edit modes of a data set, and the row being
// typed into a grid. Controls write into it at once; post() asks the table's rules and hands it to
// the store function, cancel() drops it. Nothing reaches the database before post().
//
//   PendingRow row([&dm](QSqlRecord &r) { dm.postDepartment(r); });
//   row.insert(dm.newDepartmentRecord());   // or row.edit(dm.currentDepartment())
//   row.setValue("Name", "Sales");          // what the dialog's controls do
//   row.post();                             // stores it; the row is no longer pending
//
// A grid keeps its new row as a PendingRow too: a new row nobody wrote into is dropped rather than
// stored (dropIfUntouched()), and its rules may drop a row or keep it pending before it is stored.
class PendingRow : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Browse,
        Insert,
        Edit
    };
    // What the table's rules say of a row about to be stored, and what post() did with it: store
    // it, drop it without a word, or keep it pending (the rules have told the user why).
    enum class Verdict {
        Store,
        Drop,
        Keep
    };
    using Rules = std::function<Verdict(const QSqlRecord &record)>;
    using Store = std::function<void(QSqlRecord &record)>;

    explicit PendingRow(Store store, QObject *parent = nullptr);
    PendingRow(Rules rules, Store store, QObject *parent = nullptr);

    State state() const { return m_state; }
    bool isPending() const { return m_state != State::Browse; }
    bool isNew() const { return m_state == State::Insert; }
    // Whether anything was written into the row since it started (also a value it already held).
    bool isTouched() const { return m_touched; }

    // Starts a new row with these values, or an edit of an existing row.
    void insert(const QSqlRecord &values);
    void edit(const QSqlRecord &current);

    QVariant value(const QString &field) const;
    // Writes a field of the pending row; a field the row does not have is refused (false).
    bool setValue(const QString &field, const QVariant &value);
    QSqlRecord record() const { return m_record; }
    // The fields of a record that were given a value (a NULL one too), by name: what a new row
    // writes, leaving the columns nobody set to the table.
    static QVariantMap givenValues(const QSqlRecord &record);

    // Asks the rules, then stores the pending row; nothing pending counts as stored. When storing
    // fails the row stays pending with everything written into it and the failure is passed on.
    Verdict post();
    // Drops the pending row.
    void cancel();
    // Drops the pending row when it is new and nothing was written into it; true when it did.
    bool dropIfUntouched();

Q_SIGNALS:
    // The row was started, stored or dropped: controls read every field again.
    void stateChanged(quelt::db::PendingRow::State state);
    void valueChanged(const QString &field);

private:
    void start(const QSqlRecord &record, State state);
    void setState(State state);

    Rules m_rules;
    Store m_store;
    QSqlRecord m_record;
    State m_state = State::Browse;
    bool m_touched = false;
};

} // namespace quelt::db
