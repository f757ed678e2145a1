#pragma once

#include <QDateTime>
#include <QVariant>

namespace quelt {

// Every date-time in the database is a naive wall-clock value: no time zone, never converted.
// In the program it is a QDateTime whose spec is Qt::UTC and whose date() and time() are the wall
// clock. (A local-time QDateTime would turn a reading inside the spring-forward gap into an
// invalid value, and QPSQL would shift it by the UTC offset.) Compare naive values only with
// naive values; bind them through SqlDialect::bind and read them through readDateTime.

// The naive value of a date and time of day.
QDateTime naiveDateTime(QDate date, QTime time);
// The naive value of any QDateTime: its own date and time of day, whatever its spec.
QDateTime toNaive(const QDateTime &dateTime);
// A date-time read from any engine (QDateTime, or the text SQLite stores); a null QDateTime for
// NULL or a value that is no date-time.
QDateTime readDateTime(const QVariant &value);
// The text form SQLite stores: "yyyy-MM-ddTHH:mm:ss.zzz" (the form QSQLITE itself writes).
QString sqliteText(const QDateTime &dateTime);

} // namespace quelt
