/*
 * Shared gtest fixture for the simulator tests. SetUp installs a pause hook that records each
 * pause length and clears the change, call and display-resolver hooks. TearDown clears the pause
 * hook and loads an empty scenario, ignoring its result. Helpers load scenario text under the name
 * "test.txt" and collect a display's physical-monitor handles.
 */
#pragma once

#include "simulator/simulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::simulator::testing
{

// A monitor's values as one comparable, printable list.
inline std::vector<std::int64_t> ValuesOf(const MonitorValues& values)
{
    // Fields go in the order brightness, contrast, preset, red, green, blue, volume, input, the
    // order tests use when spelling out expected values.
    return {values.Brightness, values.Contrast, values.Preset, values.Red,
            values.Green,      values.Blue,     values.Volume, values.Input};
}

// Every test starts from its own world with the default hooks.
class SimulatorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetPauseHook([this](int milliseconds) { Pauses.push_back(milliseconds); });
        SetChangeHook({});
        SetCallHook({});
        SetDisplayResolver({});
    }
    void TearDown() override
    {
        SetPauseHook({});
        std::string error;
        (void)LoadScenario({}, {}, error);
    }

    static void Load(std::string_view text)
    {
        std::string error;
        ASSERT_TRUE(LoadScenario(text, "test.txt", error)) << error;
    }

    // The physical-monitor handles of a display, obtained as discovery does.
    static std::vector<MonitorHandle> HandlesOf(int display)
    {
        // Follows the two-call pattern: the count sizes the record array, then the records are
        // filled and only their physical-monitor handles are kept.
        Dword count = 0;
        EXPECT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(display), &count));
        std::vector<PhysicalMonitorRecord> records(count);
        EXPECT_TRUE(
            GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(display), count, records.data()));
        std::vector<MonitorHandle> handles;
        for (const auto& record : records)
            handles.push_back(record.hPhysicalMonitor);
        return handles;
    }

    // Milliseconds of each pause reported through the pause hook, in the order reported.
    std::vector<int> Pauses;
};

} // namespace kelvora::simulator::testing
