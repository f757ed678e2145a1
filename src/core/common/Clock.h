#pragma once

#include <QDateTime>

namespace quelt {

// The current wall-clock date and time, as a naive local value.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    static const SystemClock &instance();
};

} // namespace quelt
