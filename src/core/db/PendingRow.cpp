#include "PendingRow.h"

namespace quelt::db {

PendingRow::PendingRow(Store store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{
}

void PendingRow::insert(const QSqlRecord &values)
{
    m_record = values;
    setState(State::Insert);
}

void PendingRow::edit(const QSqlRecord &current)
{
    m_record = current;
    setState(State::Edit);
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
    const QVariant old = m_record.value(index);
    if (old.isNull() == value.isNull() && old == value)
        return true;
    m_record.setValue(index, value);
    Q_EMIT valueChanged(m_record.fieldName(index));
    return true;
}

void PendingRow::post()
{
    if (!isPending())
        return;
    QSqlRecord stored = m_record;
    m_store(stored);
    m_record = stored;
    setState(State::Browse);
}

void PendingRow::cancel()
{
    if (!isPending())
        return;
    setState(State::Browse);
}

void PendingRow::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace quelt::db
