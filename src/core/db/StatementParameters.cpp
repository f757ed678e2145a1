/*
 * Scans SQL text one character at a time for ":name" parameters. Each single quote flips an
 * in-quote flag, so text inside literals is ignored; a doubled quote flips it twice and leaves it
 * unchanged.
 */
#include "StatementParameters.h"

namespace quelt::db {

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    bool inQuote = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (inQuote || c != QLatin1Char(':') || i + 1 >= sql.size())
            continue;
        if (i > 0 && sql.at(i - 1) == QLatin1Char(':'))
            continue; // PostgreSQL's "::" cast
        qsizetype end = i + 1;
        while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
            ++end;
        // A colon followed by a digit, or by no name character, yields nothing: ":1" and ": x" add
        // no name.
        if (end > i + 1 && !sql.at(i + 1).isDigit()) {
            const QString name = sql.mid(i + 1, end - i - 1);
            // For example, "a = :Dept OR b = :dept" keeps only "Dept".
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
        // Skips the name just read; the loop's ++i then moves to the first character after it.
        i = end - 1;
    }
    return names;
}

} // namespace quelt::db
