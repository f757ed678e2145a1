#include "DbError.h"

#include <QSqlQuery>

namespace quelt::db {

namespace {

QString describe(const QString &context, const QSqlError &error)
{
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

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

DbError::DbError(const QString &context, const QSqlError &error)
    : std::runtime_error(describe(context, error).toStdString())
{
}

void prepare(QSqlQuery &query, const QString &sql)
{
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
