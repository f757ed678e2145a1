/*
 * Gives the current local date and time by rebuilding it from its date and its time, through one
 * shared clock.
 */
#include "Clock.h"

namespace quelt {

QDateTime SystemClock::now() const
{
    const QDateTime local = QDateTime::currentDateTime();
    return QDateTime(local.date(), local.time());
}

const SystemClock &SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

} // namespace quelt
