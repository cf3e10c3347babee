#include "model/value_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kelvora
{
namespace
{

struct ScalingCase
{
    bool toValue; // PercentToValue, else ValueToPercent
    std::int64_t argument, min, max, expected;
};

std::int64_t Convert(const ScalingCase& c)
{
    return c.toValue ? PercentToValue(c.argument, c.min, c.max)
                     : ValueToPercent(c.argument, c.min, c.max);
}

TEST(ValueScaling, WorkedValuesAndRangeEdges)
{
    const ScalingCase cases[] = {
        {true, 50, 0, 100, 50},
        {true, 1, 0, 50, 0},  // 0.5 rounds to even
        {true, 3, 0, 50, 2},  // 1.5 rounds to even
        {true, 25, 0, 10, 2}, // the float step makes 2.5000000373, a float 2.5, then even
        {true, 50, 0, 255, 128},
        {true, 50, 10, 110, 60},
        {false, 60, 10, 110, 50},
        {false, 11, 10, 100, 1},
        {false, 128, 0, 255, 50},
        {false, 1, 0, 10, 10},
        {false, 9, 0, 120, 7}, // 9 / 1.2000000477 is 7.4999997, a float 7.4999995, not 7.5
        // Percent outside 0..100, as a failed read (-1) leaves it.
        {true, -1, 20, 80, 20},
        {true, 101, 20, 80, 80},
        // Values at or beyond the range ends; empty and inverted ranges never divide.
        {false, 10, 10, 100, 0},
        {false, 100, 10, 100, 100},
        {false, 5, 5, 5, 0},
        {false, 6, 5, 5, 100},
        {false, 7, 9, 3, 0},
        {false, 10, 9, 3, 100},
        {true, 50, 5, 5, 5},
        // A range with fewer than 100 steps does not round-trip.
        {true, 5, 0, 10, 0},
        {false, 0, 0, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c), c.expected) << (c.toValue ? "PercentToValue(" : "ValueToPercent(")
                                          << c.argument << ", " << c.min << ", " << c.max << ")";
}

TEST(ValueScaling, IdentityOverZeroToHundred)
{
    for (std::int64_t v = 0; v <= 100; ++v)
    {
        EXPECT_EQ(PercentToValue(v, 0, 100), v);
        EXPECT_EQ(ValueToPercent(v, 0, 100), v);
    }
}

TEST(ValueScaling, ExtremeRangesFromEditedProfilesStayInRange)
{
    // The sanitizers fail this test if the range arithmetic overflows.
    constexpr auto lowest = INT64_MIN;
    constexpr auto highest = INT64_MAX;
    for (std::int64_t percent : {1, 50, 99})
    {
        const auto value = PercentToValue(percent, lowest, highest);
        EXPECT_GT(value, lowest);
        EXPECT_LT(value, highest);
    }
    EXPECT_EQ(ValueToPercent(0, lowest, highest), 50);
}

} // namespace
} // namespace kelvora
