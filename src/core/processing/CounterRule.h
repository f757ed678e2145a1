#pragma once

#include <cstdint>
#include <limits>

namespace quelt {

// The counter rule for one meter. With the new reading C, the last reading L and the
// cumulative total T: a reading below the last one means the meter was reset, so T grows by C;
// a higher one adds the difference; an equal one adds nothing. Afterwards L becomes C.
// Computed in 64 bits: the caller refuses a result outside the signed 32-bit range instead of
// storing a wrapped total.
constexpr std::int64_t nextCumulative(std::int64_t current, std::int64_t last, std::int64_t total)
{
    if (current < last)
        return total + current;
    if (current > last)
        return total + (current - last);
    return total;
}

constexpr bool fitsInt32(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace quelt
