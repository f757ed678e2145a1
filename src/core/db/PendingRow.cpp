/*
 * Holds one QSqlRecord under edit together with its mode. It emits stateChanged whenever a row
 * starts, is stored or is dropped, and valueChanged only when a field really changes. post() runs
 * the optional rules, then the store callback, and returns to Browse only after storing has
 * returned.
 */
#include "PendingRow.h"

namespace quelt::db {

// With no rules, post() stores every pending row.
PendingRow::PendingRow(Store store, QObject *parent)
    : PendingRow(Rules(), std::move(store), parent)
{
}

PendingRow::PendingRow(Rules rules, Store store, QObject *parent)
    : QObject(parent)
    , m_rules(std::move(rules))
    , m_store(std::move(store))
{
}

void PendingRow::insert(const QSqlRecord &values)
{
    start(values, State::Insert);
}

void PendingRow::edit(const QSqlRecord &current)
{
    start(current, State::Edit);
}

void PendingRow::start(const QSqlRecord &record, State state)
{
    m_record = record;
    m_touched = false;
    setState(state);
}

QVariant PendingRow::value(const QString &field) const
{
    return m_record.value(field);
}

bool PendingRow::setValue(const QString &field, const QVariant &value)
{
    const int index = m_record.indexOf(field);
    if (!isPending() || index < 0)
        return false;
    // Marked touched even when the value is unchanged, so dropIfUntouched keeps a new row that a
    // control wrote into.
    m_touched = true;
    const QVariant old = m_record.value(index);
    // NULL and a non-NULL value never count as equal, so setting a field to NULL is still a
    // change.
    if (old.isNull() == value.isNull() && old == value)
        return true;
    m_record.setValue(index, value);
    Q_EMIT valueChanged(m_record.fieldName(index));
    return true;
}

QVariantMap PendingRow::givenValues(const QSqlRecord &record)
{
    QVariantMap values;
    for (int i = 0; i < record.count(); ++i) {
        // Only an invalid QVariant is skipped; a NULL of some type counts as given.
        if (record.value(i).isValid())
            values.insert(record.fieldName(i), record.value(i));
    }
    return values;
}

PendingRow::Verdict PendingRow::post()
{
    if (!isPending())
        return Verdict::Store;
    const Verdict verdict = m_rules ? m_rules(m_record) : Verdict::Store;
    if (verdict == Verdict::Drop)
        cancel();
    if (verdict != Verdict::Store)
        return verdict;
    // The store works on a copy, which is taken back only when it returns. If it throws, the
    // record and the state stay as they were.
    QSqlRecord stored = m_record;
    m_store(stored);
    m_record = stored;
    setState(State::Browse);
    return Verdict::Store;
}

void PendingRow::cancel()
{
    if (!isPending())
        return;
    setState(State::Browse);
}

bool PendingRow::dropIfUntouched()
{
    // Only a row in Insert mode is dropped this way; an edit is never dropped.
    if (!isNew() || m_touched)
        return false;
    cancel();
    return true;
}

void PendingRow::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace quelt::db
