#pragma once

#include <cmath>
#include <limits>

// A double turned into an integer only when it is finite and fits; the fallback otherwise,
// since the plain conversion of such values is undefined behaviour.
template<typename Int>
Int checkedInteger(double value, Int fallback)
{
    if (!std::isfinite(value))
        return fallback;
    const double truncated = std::trunc(value);
    // Bounds are powers of two, exact as doubles; the upper one is exclusive.
    constexpr double lower = double(std::numeric_limits<Int>::min());
    constexpr double upper = std::numeric_limits<Int>::is_signed ? -lower
                                                                 : double(std::numeric_limits<Int>::max()) + 1.0;
    if (truncated < lower || truncated >= upper)
        return fallback;
    return Int(truncated);
}
