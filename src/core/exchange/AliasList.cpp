#include "AliasList.h"

namespace quelt::exchange {

namespace {

QString key(const QString &accountCode)
{
    return accountCode.toCaseFolded();
}

} // namespace

AliasList::AliasList()
{
    m_order.setCaseSensitivity(Qt::CaseInsensitive);
}

AliasList::AliasList(const QStringList &wantedCodes)
    : AliasList()
{
    m_restricted = true;
    for (const QString &code : wantedCodes)
        m_wanted.insert(key(code));
}

AliasList AliasList::fromLines(const QStringList &lines)
{
    AliasList list;
    for (const QString &line : lines)
        list.addLine(line);
    return list;
}

void AliasList::addLine(const QString &line)
{
    // Lines of one code share their text up to the comma, so their order in the sorted list is the
    // order of their names; a name equal to the one kept (by that order) is the same line again.
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    const QString code = key(line.left(comma));
    if (m_restricted && !m_wanted.contains(code))
        return;
    const QString name = line.mid(comma + 1);
    const auto kept = m_names.find(code);
    if (kept == m_names.end())
        m_names.insert(code, name);
    else if (m_order.compare(name, *kept) < 0)
        *kept = name;
}

QString AliasList::nameFor(const QString &accountCode) const
{
    return m_names.value(key(accountCode));
}

} // namespace quelt::exchange
