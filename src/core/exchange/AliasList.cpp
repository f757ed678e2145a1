#include "AliasList.h"

#include "LegacyTextFile.h"

#include <QCollator>

namespace quelt::exchange {

namespace {

QString key(const QString &accountCode)
{
    return accountCode.toCaseFolded();
}

} // namespace

AliasList AliasList::fromLines(const QStringList &lines)
{
    // Lines of one code share their text up to the comma, so their order in the sorted list is the
    // order of their names; a name equal to the one kept (by that order) is the same line again.
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    AliasList list;
    for (const QString &line : lines) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString name = line.mid(comma + 1);
        const auto kept = list.m_names.find(key(line.left(comma)));
        if (kept == list.m_names.end())
            list.m_names.insert(key(line.left(comma)), name);
        else if (order.compare(name, *kept) < 0)
            *kept = name;
    }
    return list;
}

AliasList AliasList::fromFile(const QString &path)
{
    return fromLines(LegacyTextFile::readLines(path, QStringLiteral("alias file")));
}

QString AliasList::nameFor(const QString &accountCode) const
{
    return m_names.value(key(accountCode));
}

} // namespace quelt::exchange
