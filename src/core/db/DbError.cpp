/*
 * Turns a failed QSqlError into a DbError. Its message is the engine's own text, led by an
 * optional context, and its refusal is found from the native error codes. A lock wait that ran out
 * is reported as catalogue text 401 in place of the driver's text. The free prepare() and exec()
 * helpers throw such errors, so their callers need not check return values.
 */
#include "DbError.h"

#include "core/texts/TextCatalogue.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace quelt::db {

namespace {

// PostgreSQL's lock_not_available (its lock_timeout ran out) and SQLite's SQLITE_BUSY (its busy
// time-out ran out): another connection held the lock too long.
bool lockWaitRanOut(const QSqlError &error)
{
    // The whole native code is compared, so "5" matches only a lone 5 and not a code that merely
    // contains it.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("55P03") || code == QLatin1String("5");
}

QString describe(const QString &context, const QSqlError &error)
{
    if (lockWaitRanOut(error))
        return context.isEmpty() ? lockWaitRanOutText() : context + QLatin1String(": ") + lockWaitRanOutText();
    // Example: database text "duplicate key" and driver text "Unable to execute" give "duplicate
    // key Unable to execute". A driver text already inside the database text is not repeated. When
    // both are empty and the context is "Saving", the result is "Saving: unknown database error".
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text += QLatin1Char(' ') + driver;
    if (text.isEmpty())
        text = QStringLiteral("unknown database error");
    return context.isEmpty() ? text : context + QLatin1String(": ") + text;
}

} // namespace

QString lockWaitRanOutText()
{
    return tx(401);
}

// For refusals the caller finds itself (MissingRow), with no QSqlError behind them.
DbError::DbError(const QString &message, Refusal refusal)
    : QueltError(message)
    , m_refusal(refusal)
{
}

DbError::DbError(const QString &context, const QSqlError &error)
    : QueltError(describe(context, error))
    , m_refusal(refusalOf(error))
{
}

DbError::Refusal DbError::refusalOf(const QSqlError &error)
{
    // The ODBC driver joins the codes of several diagnostic records with ";".
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    // Example: "2627;3621" splits into 2627 and 3621. The loop returns at the first code that
    // names a refusal, here DuplicateKey, and unknown codes are skipped.
    const QStringList codes = error.nativeErrorCode().split(separators, Qt::SkipEmptyParts);
    for (const QString &code : codes) {
        if (code == QLatin1String("2067") || code == QLatin1String("1555") || code == QLatin1String("23505")
            || code == QLatin1String("2627") || code == QLatin1String("2601"))
            return Refusal::DuplicateKey;
        if (code == QLatin1String("22001") || code == QLatin1String("8152") || code == QLatin1String("2628"))
            return Refusal::ValueTooLong;
    }
    return Refusal::None;
}

void prepare(QSqlQuery &query, const QString &sql)
{
    // The empty context leaves the engine's bare text as the message.
    if (!query.prepare(sql))
        throw DbError(QString(), query.lastError());
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(QString(), query.lastError());
}

void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        throw DbError(QString(), query.lastError());
}

} // namespace quelt::db
