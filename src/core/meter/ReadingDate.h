#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace quelt::meter {

// The reading date of a collection run: the six parts the copy names are made of, and whether a
// report has supplied one yet. Before the first date every part is 0.
struct ReadingDate
{
    bool known = false;
    int year = 0; // after the century rule
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Six packed-decimal bytes: year (two digits), month, day, hour, minute, second. A year of
    // 61..99 is 19xx, 0..60 is 20xx, and 100..165 (bytes that are not packed decimal) stays as
    // it is. Throws ReadingDateError when the result is no valid date and time.
    static ReadingDate fromPackedBytes(const std::uint8_t *bytes);

    // The naive wall-clock date-time staged as ReadingDate (no time zone applies).
    QDateTime dateTime() const;

    // "%4d-%2.2d-%2.2d-%2.2d-%2.2d-%2.2d": the date part of a saved copy's name; the year is
    // right-aligned in four places, so before any date it reads "   0-00-00-00-00-00".
    QString copyNamePart() const;

    bool operator==(const ReadingDate &) const = default;
};

} // namespace quelt::meter
