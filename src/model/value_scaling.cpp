/*
 * Maps a device value to a percent of its min..max range and back, clamping at both ends before
 * any arithmetic.
 */
#include "model/value_scaling.h"

#include <cmath>
#include <limits>

namespace kelvora
{
namespace
{

float PercentStep(std::int64_t min, std::int64_t max)
{
    // In double so that extreme ranges from hand-edited profiles cannot overflow.
    return static_cast<float>((static_cast<double>(max) - static_cast<double>(min)) / 100.0);
}

std::int64_t RoundHalfToEven(double exact)
{
    // The quotient is narrowed to float first, then rounded under the default mode to the nearest
    // integer with ties to even: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(static_cast<double>(static_cast<float>(exact)));
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(rounded))
        return 0;
    // Results beyond the int64 range saturate, since casting them would be undefined.
    if (rounded >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

} // namespace

std::int64_t ValueToPercent(std::int64_t value, std::int64_t min, std::int64_t max)
{
    if (value <= min)
        return 0;
    if (value >= max)
        return 100;
    const double offset = static_cast<double>(value) - static_cast<double>(min);
    // Reached only when min < value < max, so the step is never zero; value 50 in 0..200 gives a
    // step of 2 and 25 percent.
    return RoundHalfToEven(offset / static_cast<double>(PercentStep(min, max)));
}

std::int64_t PercentToValue(std::int64_t percent, std::int64_t min, std::int64_t max)
{
    if (percent <= 0)
        return min;
    if (percent >= 100)
        return max;
    return RoundHalfToEven(static_cast<double>(min) +
                           static_cast<double>(percent) *
                               static_cast<double>(PercentStep(min, max)));
}

} // namespace kelvora
