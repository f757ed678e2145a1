#include "NaiveDateTime.h"

namespace quelt {

QDateTime naiveDateTime(QDate date, QTime time)
{
    if (!date.isValid())
        return {};
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime toNaive(const QDateTime &dateTime)
{
    // date() and time() still hold the wall clock of a local time inside a gap, which Qt marks invalid.
    return naiveDateTime(dateTime.date(), dateTime.time());
}

QDateTime readDateTime(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return toNaive(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return naiveDateTime(value.toDate(), QTime(0, 0));
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (text.endsWith(QLatin1Char('Z')))
        text.chop(1);
    // The form SQLite stores, read without a detour through local time (which reads the zone
    // files for every value).
    if (text.size() > 10 && text.at(10) == QLatin1Char('T')) {
        const QDate date = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
        const QTime time = QTime::fromString(QStringView(text).mid(11), Qt::ISODateWithMs);
        if (date.isValid() && time.isValid())
            return naiveDateTime(date, time);
    }
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (parsed.date().isValid())
        return toNaive(parsed);
    const QDate dateOnly = QDate::fromString(text, Qt::ISODate);
    return dateOnly.isValid() ? naiveDateTime(dateOnly, QTime(0, 0)) : QDateTime();
}

QString sqliteText(const QDateTime &dateTime)
{
    return dateTime.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
        + dateTime.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace quelt
