#include "StandAloneHeader.h"

#include "core/common/NaiveDateTime.h"

namespace quelt::manualentry {

QDateTime StandAloneHeader::readingDateTime() const
{
    // Composed from the parts, never through locale text: fractions of a second are dropped.
    const QTime time(readingTime.hour(), readingTime.minute(), readingTime.second());
    return naiveDateTime(readingDate, time);
}

} // namespace quelt::manualentry
