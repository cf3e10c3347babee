#pragma once

#include <cstdint>

namespace kelvora
{

// Device value within min..max to percent 0..100, and back. Both use a step of one percent of
// the range rounded to a 32-bit float, round the result to a float and then half to even, and
// test the range first, so an empty or inverted range never divides.
std::int64_t ValueToPercent(std::int64_t value, std::int64_t min, std::int64_t max);
std::int64_t PercentToValue(std::int64_t percent, std::int64_t min, std::int64_t max);

} // namespace kelvora
