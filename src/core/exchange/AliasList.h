#pragma once

#include <QCollator>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quelt::exchange {

// The user names of an alias file: lines of an account code, a comma and a user name.
//   - the code is the text before the line's first comma, the name all the text after it, further
//     commas and blanks included; a line without a comma gives nothing;
//   - the lines are held in case-insensitive text order, lines equal in that order once, and for
//     each code the first line in that order gives the name: of "a1,Brown" and "A1,Adams" the
//     second wins. That line may have an empty name, which changes nothing;
//   - codes compare without regard to case and without trimming.
class AliasList
{
public:
    AliasList();
    // A list that keeps the lines of these codes only, so that it holds no more than one
    // department's names however long the file.
    explicit AliasList(const QStringList &wantedCodes);

    static AliasList fromLines(const QStringList &lines);

    void addLine(const QString &line);

    // The name the list gives a stored code; empty when it has none.
    QString nameFor(const QString &accountCode) const;
    // The distinct codes (case-insensitively) of the list.
    qsizetype size() const { return m_names.size(); }

private:
    // Code folded to one case -> the name of its first line in the list's order.
    QHash<QString, QString> m_names;
    QSet<QString> m_wanted;
    bool m_restricted = false;
    QCollator m_order;
};

} // namespace quelt::exchange
