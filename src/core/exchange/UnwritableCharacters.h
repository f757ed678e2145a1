#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quelt::exchange {

// Characters that the code page in force cannot hold, met while a file is written (the file gets
// a "?" for each): how many, and in which values, so that the user is told rather than finding
// "??" later. The first MaxListed distinct values are named and the others counted.
class UnwritableCharacters
{
public:
    static constexpr int MaxListed = 10;

    // A value written with that many characters lost; nothing for none.
    void add(const QString &value, qsizetype characters);

    bool isEmpty() const { return m_characters == 0; }
    qsizetype characters() const { return m_characters; }
    const QStringList &listed() const { return m_listed; }
    qsizetype unlisted() const { return m_values.size() - m_listed.size(); }

    // Text 501 with the code page in force and the values, one a line, then text 502 for the
    // values not named; empty when nothing was lost.
    QString message() const;

private:
    qsizetype m_characters = 0;
    QStringList m_listed;
    QSet<QString> m_values;
};

} // namespace quelt::exchange
