/*
 * Turns six packed-decimal bytes of a report into a ReadingDate, checking the result with QDate
 * and QTime. A known date can then be read back as a QDateTime, and any date, known or not, as the
 * dashed part of a saved copy's name.
 */
#include "ReadingDate.h"

#include "MeterError.h"
#include "QueltCommon.h"

namespace quelt::meter {

ReadingDate ReadingDate::fromPackedBytes(const std::uint8_t *bytes)
{
    ReadingDate d;
    const int twoDigitYear = BcdToByte(bytes[0]);
    // Example: byte 0x61 gives 61, so 1961; 0x05 gives 5, so 2005; 0xA5 gives 105, which stays 105
    // and must then still pass QDate::isValid.
    if (twoDigitYear >= 61 && twoDigitYear <= 99)
        d.year = 1900 + twoDigitYear;
    else if (twoDigitYear <= 60)
        d.year = 2000 + twoDigitYear;
    else
        d.year = twoDigitYear;
    d.month = BcdToByte(bytes[1]);
    d.day = BcdToByte(bytes[2]);
    d.hour = BcdToByte(bytes[3]);
    d.minute = BcdToByte(bytes[4]);
    d.second = BcdToByte(bytes[5]);

    if (!QDate::isValid(d.year, d.month, d.day) || !QTime::isValid(d.hour, d.minute, d.second)) {
        throw ReadingDateError(QStringLiteral("%1-%2-%3 %4:%5:%6 is not a valid date and time")
                                   .arg(d.year)
                                   .arg(d.month)
                                   .arg(d.day)
                                   .arg(d.hour)
                                   .arg(d.minute)
                                   .arg(d.second));
    }
    // Only a date that passed both checks is marked known.
    d.known = true;
    return d;
}

QDateTime ReadingDate::dateTime() const
{
    if (!known)
        return {};
    // UTC is only the carrier of a naive value: it has no gaps, so every wall-clock time exists.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

QString ReadingDate::copyNamePart() const
{
    // known is not checked here. Example: 2005-03-07 09:04:01 gives "2005-03-07-09-04-01".
    return QString::asprintf("%4d-%2.2d-%2.2d-%2.2d-%2.2d-%2.2d", year, month, day, hour, minute, second);
}

} // namespace quelt::meter
