/*
 * Tests SyncMonitorControls, the pass that writes each profile record's pending settings to its
 * connected monitor and reads requested values back, all run over the simulator. SyncTest's
 * Connect loads and discovers a world and then clears the log, so that only the pass's own calls
 * are checked. ProfileRecord builds a record whose percentages scale onto the scenario's device
 * ranges. The pause after a factory reset is replaced by a recorder, and Timeline places those
 * pauses between the logged calls. The cases cover write order and gating, range limits, resets,
 * saving, matching records to monitors, read fallbacks and failed reads.
 */
#include "display/sync.h"

#include "simulated_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Device ranges chosen so that every scaled write shows its range: brightness 10..110,
// contrast 0..50, gains to 255, 200 and 100, volume to 50.
constexpr char TwoMonitors[] = R"(
display \\.\DISPLAY1
  device Monitor0
    id PATH-ONE
    friendly Sim Display 27
  monitor
    brightness 10 60 110
    contrast 0 20 50
    preset 3
    red 128 255
    green 50 200
    blue 70 100
    volume 30 50
    input 0x11
display \\.\DISPLAY2
  mode 1280 1024 -1280 0
  device Monitor0
    string Office Panel
  monitor
)";

// Adds the pause recorder and the record and timeline helpers on top of SimulatedWorld.
class SyncTest : public SimulatedWorld
{
  protected:
    void SetUp() override
    {
        SimulatedWorld::SetUp();
        // The global pause hook is saved here and restored in TearDown, so later tests get the
        // original hook back.
        savedPause = PauseAfterFactoryReset;
        // Records how many calls were logged when the pause happened, so Timeline can put it in
        // place without anything actually waiting.
        PauseAfterFactoryReset = [this](int milliseconds) {
            pauses.emplace_back(simulator::CallLog().size(), milliseconds);
        };
    }
    void TearDown() override
    {
        PauseAfterFactoryReset = savedPause;
        SimulatedWorld::TearDown();
    }

    // Loads the world, discovers it and forgets the discovery's own calls.
    [[nodiscard]] ::testing::AssertionResult Connect(const std::string& scenario = TwoMonitors)
    {
        auto loaded = Load(scenario);
        if (loaded)
        {
            DiscoverMonitors();
            // Discovery's own calls are cleared, so a test's expected calls start with the pass.
            simulator::ClearCallLog();
        }
        return loaded;
    }

    // A record as a profile would hold it for the connected monitor at this list position.
    static MonitorControls ProfileRecord(std::size_t monitor)
    {
        MonitorControls record;
        record.Number = PhysicalMonitors.at(monitor).Number;
        record.Device = PhysicalMonitors.at(monitor).Device;
        record.DevicePath = PhysicalMonitors.at(monitor).DevicePath;
        // The values are percentages of min..max, and each write scales them: brightness 50 over
        // 10..110 is 60, contrast 40 over 0..50 is 20, red 50 of 255 rounds 127.5 to 128, green 25
        // of 200 is 50, blue 70 of 100 is 70, and volume 60 of 50 is 30. Input 0x0F goes out
        // unchanged as 15.
        record.MinBrightness = 10;
        record.MaxBrightness = 110;
        record.Brightness = 50;
        record.MinContrast = 0;
        record.MaxContrast = 50;
        record.Contrast = 40;
        record.Temperature = 0;
        record.MaxRed = 255;
        record.Red = 50;
        record.MaxGreen = 200;
        record.Green = 25;
        record.MaxBlue = 100;
        record.Blue = 70;
        record.MaxVolume = 50;
        record.Volume = 60;
        record.Input = 0x0F;
        return record;
    }

    // The call log with the factory-reset pauses in their places.
    std::vector<std::string> Timeline() const
    {
        std::vector<std::string> timeline;
        const auto& log = simulator::CallLog();
        auto pause = pauses.begin();
        // The loop runs one step past the last call, so a pause recorded after the final logged
        // call still appears.
        for (std::size_t i = 0; i <= log.size(); ++i)
        {
            // A pause stored as (2, 1500) is printed after the first two calls, which is where it
            // falls after the two Restore calls of a reset.
            for (; pause != pauses.end() && pause->first == i; ++pause)
                timeline.push_back("Pause " + std::to_string(pause->second));
            if (i < log.size())
                timeline.push_back(DescribeCall(log[i]));
        }
        return timeline;
    }

    std::vector<std::pair<std::size_t, int>> pauses; // (calls before it, milliseconds)

  private:
    std::function<void(int)> savedPause;
};

// The log prints VCP codes in decimal: 22, 24 and 26 are the red, green and blue gains (0x16,
// 0x18, 0x1A), 98 is volume (0x62) and 96 is input (0x60). Writes go out as preset, gains,
// brightness, contrast, volume, input. Gains are only written when the temperature bit is set and
// the preset is 0, and a value of -1 or an input of 0 is never sent.
TEST_F(SyncTest, WritesWhatPendingSetAsksForInItsOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(MonitorControls&)> prepare;
        bool saveToMonitor;
        std::vector<std::string> expected;
    } const cases[] = {
        {"a profile load with custom gains",
         [](MonitorControls& r) { r.PendingSet = FlagAll; },
         false,
         {"0 SetMonitorColorTemperature 0", "0 SetVCPFeature 22,128", "0 SetVCPFeature 24,50",
          "0 SetVCPFeature 26,70", "0 SetMonitorBrightness 60", "0 SetMonitorContrast 20",
          "0 SetVCPFeature 98,30", "0 SetVCPFeature 96,15"}},
        {"a preset leaves the gains alone",
         [](MonitorControls& r) {
             r.PendingSet = FlagAll;
             // A nonzero preset makes the monitor use its own gains, so the gain writes are
             // dropped even though FlagAll includes them.
             r.Temperature = 5;
         },
         false,
         {"0 SetMonitorColorTemperature 5", "0 SetMonitorBrightness 60", "0 SetMonitorContrast 20",
          "0 SetVCPFeature 98,30", "0 SetVCPFeature 96,15"}},
        {"unknown volume and no input are not written",
         [](MonitorControls& r) {
             r.PendingSet = FlagVolume | FlagInput;
             r.Volume = -1;
             r.Input = 0;
         },
         false,
         {}},
        {"an unreadable input is not written",
         [](MonitorControls& r) {
             r.PendingSet = FlagInput;
             r.Input = -1;
         },
         false,
         {}},
        {"a gain without the temperature bit writes nothing",
         [](MonitorControls& r) { r.PendingSet = FlagRed | FlagGreen | FlagBlue; },
         false,
         {}},
        {"a gain with a preset writes only the preset",
         [](MonitorControls& r) {
             r.PendingSet = FlagTemperature | FlagRed;
             r.Temperature = 3;
         },
         false,
         {"0 SetMonitorColorTemperature 3"}},
        {"only the gains asked for",
         [](MonitorControls& r) { r.PendingSet = FlagTemperature | FlagBlue; },
         false,
         {"0 SetMonitorColorTemperature 0", "0 SetVCPFeature 26,70"}},
        {"unknown values are never sent",
         [](MonitorControls& r) {
             r.PendingSet = FlagAll;
             r.Brightness = -1;
             r.Contrast = -1;
             r.Red = -1;
         },
         false,
         {"0 SetMonitorColorTemperature 0", "0 SetVCPFeature 24,50", "0 SetVCPFeature 26,70",
          "0 SetVCPFeature 98,30", "0 SetVCPFeature 96,15"}},
        {"an unknown preset is not sent, nor are its gains",
         [](MonitorControls& r) {
             r.PendingSet = FlagTemperature | FlagRed | FlagBrightness;
             // With an unknown preset, the gains have nothing to apply to, so only the brightness
             // write remains.
             r.Temperature = -1;
         },
         false,
         {"0 SetMonitorBrightness 60"}},
        {"the monitor stores its settings between the writes and the reads",
         [](MonitorControls& r) {
             r.PendingSet = FlagBrightness;
             r.PendingGet = FlagVolume;
         },
         true,
         {"0 SetMonitorBrightness 60", "0 SaveCurrentMonitorSettings",
          "0 GetVCPFeatureAndVCPFeatureReply 98"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Connect());
        MonitorControlsList list{ProfileRecord(0), ProfileRecord(1)};
        c.prepare(list[0]);
        std::vector<std::string> expected = c.expected;
        // After the writes, the pass saves every monitor, including monitor 1, which has nothing
        // pending. For monitor 0 the save comes between its writes and its reads.
        if (c.saveToMonitor)
            expected.push_back("1 SaveCurrentMonitorSettings");

        SyncMonitorControls(list, c.saveToMonitor);
        EXPECT_EQ(Calls(), expected);
        // Both pending masks are cleared once the pass has handled them, so the next pass does not
        // repeat the work.
        EXPECT_EQ(list[0].PendingSet, 0);
        EXPECT_EQ(list[0].PendingGet, 0);
    }
}

// MCCS values are 16-bit, and presets are the codes 0 to 8: whatever a profile holds, nothing
// else reaches a monitor, not even wrapped into 32 bits.
TEST_F(SyncTest, OnlyValuesAMonitorCanHoldAreSent)
{
    // Each value is checked after scaling: a result must lie within 0..0xFFFF and its range must
    // be ordered, or nothing is written. Presets must be 0..8, and a 64-bit value that would wrap
    // to a valid 32-bit code is still refused.
    struct Case
    {
        const char* name;
        ControlFlags set;
        std::function<void(MonitorControls&)> prepare;
        std::vector<std::string> expected;
    } const cases[] = {
        {"a negative minimum scales 0 % below zero",
         FlagBrightness,
         [](MonitorControls& r) {
             // 0 % of -1..110 is -1, below zero, so nothing is written.
             r.MinBrightness = -1;
             r.Brightness = 0;
         },
         {}},
        {"a minimum above its maximum",
         FlagBrightness,
         [](MonitorControls& r) {
             r.MinBrightness = 60;
             r.MaxBrightness = 50;
         },
         {}},
        {"a maximum beyond 32 bits would wrap",
         FlagContrast,
         [](MonitorControls& r) {
             // 100 % of 5000000000 does not fit in 16 bits, and it would not fit in 32 bits
             // either.
             r.MaxContrast = 5000000000;
             r.Contrast = 100;
         },
         {}},
        {"a maximum just beyond 16 bits",
         FlagVolume,
         [](MonitorControls& r) {
             r.MaxVolume = 0x10000;
             r.Volume = 100;
         },
         {}},
        {"the largest 16-bit range still goes out",
         FlagBrightness | FlagVolume,
         [](MonitorControls& r) {
             // 100 % of the range 0xFFFF..0xFFFF is 65535, the top of the valid range, so both
             // writes go out.
             r.MinBrightness = 0xFFFF;
             r.MaxBrightness = 0xFFFF;
             r.MaxVolume = 0xFFFF;
             r.Volume = 100;
         },
         {"0 SetMonitorBrightness 65535", "0 SetVCPFeature 98,65535"}},
        {"a negative gain maximum",
         FlagTemperature | FlagRed | FlagGreen,
         [](MonitorControls& r) {
             // Red's range is invalid and red is dropped, but green's 25 % of 200 (50) still goes
             // out: one bad gain does not stop the others.
             r.MaxRed = -50;
             r.Red = 50;
         },
         {"0 SetMonitorColorTemperature 0", "0 SetVCPFeature 24,50"}},
        {"a preset code that wraps to -1",
         FlagTemperature | FlagBrightness,
         [](MonitorControls& r) { r.Temperature = 4294967295; },
         {"0 SetMonitorBrightness 60"}},
        {"presets end at 8", FlagTemperature, [](MonitorControls& r) { r.Temperature = 9; }, {}},
        {"the last preset",
         FlagTemperature,
         [](MonitorControls& r) { r.Temperature = 8; },
         {"0 SetMonitorColorTemperature 8"}},
        {"an input beyond 32 bits' reach",
         FlagInput,
         [](MonitorControls& r) { r.Input = 4294967295; },
         {}},
        {"an input just beyond 16 bits",
         FlagInput,
         [](MonitorControls& r) { r.Input = 0x10000; },
         {}},
        {"the largest input code",
         FlagInput,
         [](MonitorControls& r) { r.Input = 0xFFFF; },
         {"0 SetVCPFeature 96,65535"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Connect());
        MonitorControlsList list{ProfileRecord(0), ProfileRecord(1)};
        list[0].PendingSet = c.set;
        c.prepare(list[0]);

        SyncMonitorControls(list, false);
        EXPECT_EQ(Calls(), c.expected);
        EXPECT_EQ(list[0].PendingSet, 0);
    }
}

// A requested reset sends both factory restores, then pauses 1500 ms and skips all of that
// monitor's other writes. Requested reads still follow the pause, and the next monitor's writes
// only come after it.
TEST_F(SyncTest, AFactoryResetReplacesEveryOtherWrite)
{
    struct Case
    {
        const char* name;
        ControlFlags set;
        std::int64_t reset;
        ControlFlags get;
        std::vector<std::string> expected;
    } const cases[] = {
        {"reset with everything else pending",
         FlagAll,
         1,
         0,
         {"0 RestoreMonitorFactoryDefaults", "0 RestoreMonitorFactoryColorDefaults", "Pause 1500",
          "1 SetMonitorBrightness 60"}},
        {"reset, then the reads asked for",
         FlagReset | FlagBrightness,
         1,
         FlagBrightness,
         {"0 RestoreMonitorFactoryDefaults", "0 RestoreMonitorFactoryColorDefaults", "Pause 1500",
          "0 GetMonitorBrightness", "1 SetMonitorBrightness 60"}},
        {"the reset bit without a reset request", FlagReset, 0, 0, {"1 SetMonitorBrightness 60"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Connect());
        // Pauses from the previous case are cleared, because the call log is cleared again by
        // Connect but this list is not.
        pauses.clear();
        MonitorControlsList list{ProfileRecord(0), ProfileRecord(1)};
        list[0].PendingSet = c.set;
        // The FlagReset bit only acts together with a nonzero Reset. In the third case neither
        // Restore call is made and monitor 0 gets no write at all.
        list[0].Reset = c.reset;
        list[0].PendingGet = c.get;
        list[1].PendingSet = FlagBrightness; // shows that the pause comes before it

        SyncMonitorControls(list, false);
        EXPECT_EQ(Timeline(), c.expected);
        EXPECT_EQ(list[0].PendingSet, 0);
        EXPECT_EQ(list[0].Reset, 0);
    }
}

TEST_F(SyncTest, SavingWithNothingPendingStillReachesEveryMonitor)
{
    ASSERT_TRUE(Connect());
    MonitorControlsList list{ProfileRecord(0), ProfileRecord(1)};
    list[1].Reset = 1; // cleared even with nothing pending
    const auto before = list;

    // A save reaches every monitor even when no record has anything pending, and it leaves the
    // values of those records unchanged.
    SyncMonitorControls(list, true);
    EXPECT_THAT(Calls(),
                ElementsAre("0 SaveCurrentMonitorSettings", "1 SaveCurrentMonitorSettings"));
    EXPECT_EQ(list[0], before[0]);
    EXPECT_EQ(list[1].Reset, 0);
}

// The pass runs discovery on its own and appends a record, read in full, for each connected
// monitor that no record matches. The unmatched profile record stays in the list as it was,
// pending flags and reset included.
TEST_F(SyncTest, AConnectedMonitorWithoutARecordGetsOneReadInFull)
{
    ASSERT_TRUE(Load(TwoMonitors)); // no discovery yet: the pass runs one
    MonitorControls absent;
    absent.Number = 7;
    absent.Device = u"\\\\.\\DISPLAY9\\Monitor0";
    absent.DevicePath = u"PATH-NINE";
    absent.PendingSet = FlagAll;
    absent.PendingGet = FlagAll;
    absent.Reset = 1;
    MonitorControlsList list{absent};

    SyncMonitorControls(list, false);
    ASSERT_EQ(PhysicalMonitors.size(), 2u);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], absent); // no connected monitor matches it

    MonitorControls expected;
    expected.Number = 1;
    // The name is the friendly name with the device string in parentheses. The description is the
    // device string with the position (X, Y) and the mode (width x height).
    expected.Name = u"Sim Display 27 (Generic PnP Monitor)";
    expected.Description = u"Generic PnP Monitor (0, 0 1920 x 1080)";
    expected.Device = u"\\\\.\\DISPLAY1\\Monitor0";
    expected.DevicePath = u"PATH-ONE";
    expected.MinBrightness = 10;
    expected.MaxBrightness = 110;
    expected.Brightness = 50;
    expected.MinContrast = 0;
    expected.MaxContrast = 50;
    expected.Contrast = 40;
    // Each read value is a percentage of its range: brightness 60 over 10..110 gives 50, contrast
    // 20 over 0..50 gives 40, red 128 of 255 rounds to 50, green 50 of 200 is 25, blue 70 of 100
    // is 70 and volume 30 of 50 is 60. The preset 3 is read as it is.
    expected.Temperature = 3;
    expected.MaxRed = 255;
    expected.Red = 50;
    expected.MaxGreen = 200;
    expected.Green = 25;
    expected.MaxBlue = 100;
    expected.Blue = 70;
    expected.MaxVolume = 50;
    expected.Volume = 60;
    expected.Input = 0x11;
    EXPECT_EQ(list[1], expected);

    EXPECT_EQ(list[2].Number, 2);
    EXPECT_EQ(list[2].Name, u"Office Panel (Office Panel)");
    EXPECT_EQ(list[2].Description, u"Office Panel (-1280, 0 1280 x 1024)");

    // Discovery first, then each new monitor is read in this order and never written; the only
    // Set is the preset just read, put back after the gains.
    std::vector<std::string> expectedCalls = {
        "-1 GetNumberOfPhysicalMonitorsFromHMONITOR 0", "-1 GetPhysicalMonitorsFromHMONITOR 0,1",
        "-1 GetNumberOfPhysicalMonitorsFromHMONITOR 1", "-1 GetPhysicalMonitorsFromHMONITOR 1,1"};
    // The read order for each new monitor mirrors the write order: preset, the three gains, the
    // preset written back, then brightness, contrast, volume and input.
    for (const char* monitor : {"0 ", "1 "})
    {
        for (const char* call :
             {"GetMonitorColorTemperature", "GetVCPFeatureAndVCPFeatureReply 22",
              "GetVCPFeatureAndVCPFeatureReply 24", "GetVCPFeatureAndVCPFeatureReply 26",
              "SetMonitorColorTemperature 3", "GetMonitorBrightness", "GetMonitorContrast",
              "GetVCPFeatureAndVCPFeatureReply 98", "GetVCPFeatureAndVCPFeatureReply 96"})
            expectedCalls.push_back(monitor + std::string(call));
    }
    EXPECT_EQ(Calls(), expectedCalls);
}

// A record matches when either its device path or its device name equals the connected monitor's.
// Once matched, the record keeps its own path, device and name and is not overwritten with the
// monitor's.
TEST_F(SyncTest, ARecordIsFoundByPathThenByDeviceName)
{
    struct Case
    {
        const char* name;
        std::u16string path, device;
    } const cases[] = {
        {"the path changed", u"PATH-OLD", u"\\\\.\\DISPLAY1\\Monitor0"},
        {"the device name changed", u"PATH-ONE", u"\\\\.\\DISPLAY7\\Monitor0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Connect());
        MonitorControls record = ProfileRecord(0);
        record.DevicePath = c.path;
        record.Device = c.device;
        record.Name = u"From the profile";
        record.PendingSet = FlagBrightness;
        MonitorControlsList list{record, ProfileRecord(1)};

        SyncMonitorControls(list, false);
        EXPECT_THAT(Calls(), ElementsAre("0 SetMonitorBrightness 60"));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].DevicePath, c.path);
        EXPECT_EQ(list[0].Device, c.device);
        EXPECT_EQ(list[0].Name, u"From the profile");
    }
}

// Without either entry point the pass stops before discovery. It makes no call, saves nothing, and
// leaves the list exactly as it was, pending flags included.
TEST_F(SyncTest, WithoutItsTwoRequiredEntriesThePassDoesNothing)
{
    for (const std::string missing :
         {"GetNumberOfPhysicalMonitorsFromHMONITOR", "SetMonitorColorTemperature"})
    {
        SCOPED_TRACE(missing);
        ASSERT_TRUE(Load("missing " + missing + TwoMonitors));
        MonitorControls record;
        record.DevicePath = u"PATH-ONE";
        record.PendingSet = FlagBrightness;
        record.Brightness = 50;
        MonitorControlsList list{record};

        SyncMonitorControls(list, true);
        EXPECT_THAT(Calls(), IsEmpty());
        EXPECT_THAT(PhysicalMonitors, IsEmpty());
        EXPECT_EQ(list, MonitorControlsList{record});
    }
}

// The device range is 5..200 and the current value is 70. A high-level read gives (70 - 5) / 195,
// which is 33 %, with the range 5..200. When the fallback VCP read is used, it supplies only the
// maximum, so the held minimum 20 stays and 70 becomes 28 %. When both reads fail, the range
// resets to 0..100 and the value becomes -1.
TEST_F(SyncTest, BrightnessAndContrastFallBackToTheirVcpCode)
{
    struct Case
    {
        const char* name;
        std::string faults;
        ControlFlags get;
        std::int64_t MonitorControls::*min;
        std::int64_t MonitorControls::*max;
        std::int64_t MonitorControls::*value;
        std::int64_t expectedMin, expectedMax, expectedValue;
    } const cases[] = {
        // 70 over the held minimum 20 up to 200: (70 - 20) / 1.8 = 27.8.
        {"brightness from VCP 0x10 keeps the held minimum", "fault GetMonitorBrightness always",
         FlagBrightness, &MonitorControls::MinBrightness, &MonitorControls::MaxBrightness,
         &MonitorControls::Brightness, 20, 200, 28},
        {"contrast from VCP 0x12 keeps the held minimum", "fault GetMonitorContrast always",
         FlagContrast, &MonitorControls::MinContrast, &MonitorControls::MaxContrast,
         &MonitorControls::Contrast, 20, 200, 28},
        {"brightness unreadable both ways",
         "fault GetMonitorBrightness always\n    fault GetVCPFeatureAndVCPFeatureReply 0x10 always",
         FlagBrightness, &MonitorControls::MinBrightness, &MonitorControls::MaxBrightness,
         &MonitorControls::Brightness, 0, 100, -1},
        {"contrast unreadable both ways",
         "fault GetMonitorContrast always\n    fault GetVCPFeatureAndVCPFeatureReply 0x12 always",
         FlagContrast, &MonitorControls::MinContrast, &MonitorControls::MaxContrast,
         &MonitorControls::Contrast, 0, 100, -1},
        {"the high-level read gives the whole range", "", FlagBrightness,
         &MonitorControls::MinBrightness, &MonitorControls::MaxBrightness,
         &MonitorControls::Brightness, 5, 200, 33},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Connect(R"(
display \\.\DISPLAY1
  monitor
    brightness 5 70 200
    contrast 5 70 200
    )" + c.faults + "\n"));
        MonitorControls record = ProfileRecord(0);
        // These fields are chosen through member pointers, so one case table can cover both
        // brightness and contrast.
        record.*c.min = 20;
        record.*c.max = 90;
        record.*c.value = 77;
        record.PendingGet = c.get;
        MonitorControlsList list{record};

        SyncMonitorControls(list, false);
        EXPECT_EQ(list[0].*c.min, c.expectedMin);
        EXPECT_EQ(list[0].*c.max, c.expectedMax);
        EXPECT_EQ(list[0].*c.value, c.expectedValue);
    }
}

// A failed gain or volume read sets the maximum to 100 and the value to -1 instead of keeping the
// 255 and 40 from the profile. The temperature check shows that the other reads in the same pass
// still ran.
TEST_F(SyncTest, AFailedReadLeavesUnknownAndTheDefaultMaximum)
{
    struct Case
    {
        const char* name;
        std::string monitorLine;
        std::int64_t MonitorControls::*max;
        std::int64_t MonitorControls::*value;
    } const cases[] = {
        {"red gain", "fault GetVCPFeatureAndVCPFeatureReply 0x16 always", &MonitorControls::MaxRed,
         &MonitorControls::Red},
        {"green gain", "fault GetVCPFeatureAndVCPFeatureReply 0x18 always",
         &MonitorControls::MaxGreen, &MonitorControls::Green},
        {"blue gain", "fault GetVCPFeatureAndVCPFeatureReply 0x1A always",
         &MonitorControls::MaxBlue, &MonitorControls::Blue},
        {"volume", "volume unsupported", &MonitorControls::MaxVolume, &MonitorControls::Volume},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Connect(R"(
display \\.\DISPLAY1
  monitor
    )" + c.monitorLine + "\n"));
        MonitorControls record = ProfileRecord(0);
        record.*c.max = 255;
        record.*c.value = 40;
        record.PendingGet = FlagAll;
        MonitorControlsList list{record};

        SyncMonitorControls(list, false);
        EXPECT_EQ(list[0].*c.max, 100);
        EXPECT_EQ(list[0].*c.value, -1);
        EXPECT_EQ(list[0].Temperature, 3); // the other reads went on
        EXPECT_EQ(list[0].Input, 0x0F);
    }
}

// The first pass fails to read the preset, stores -1 and writes nothing back. The second pass
// reads 6 and writes that same value back.
TEST_F(SyncTest, AnUnreadablePresetIsNotWrittenBack)
{
    ASSERT_TRUE(Connect(R"(
display \\.\DISPLAY1
  monitor
    preset 6
    fault GetMonitorColorTemperature once
)"));
    MonitorControlsList list{ProfileRecord(0)};
    list[0].PendingGet = FlagTemperature;
    SyncMonitorControls(list, false);
    EXPECT_EQ(list[0].Temperature, -1);
    EXPECT_THAT(CallsOf("SetMonitorColorTemperature"), IsEmpty());

    simulator::ClearCallLog();
    list[0].PendingGet = FlagTemperature;
    SyncMonitorControls(list, false);
    EXPECT_EQ(list[0].Temperature, 6);
    EXPECT_THAT(CallsOf("SetMonitorColorTemperature"),
                ElementsAre("0 SetMonitorColorTemperature 6"));
}

// Both reads fail once, leaving -1. On the next pass the input reads 0x11 and the volume 40 of 50
// becomes 80 %, with the maximum 50: nothing from the failed pass carries over.
TEST_F(SyncTest, AReadAfterAFailedOneStoresExactlyTheValueRead)
{
    ASSERT_TRUE(Connect(R"(
display \\.\DISPLAY1
  monitor
    input 0x11
    volume 40 50
    fault GetVCPFeatureAndVCPFeatureReply 0x60 once
    fault GetVCPFeatureAndVCPFeatureReply 0x62 once
)"));
    MonitorControlsList list{ProfileRecord(0)};
    list[0].PendingGet = FlagInput | FlagVolume;
    SyncMonitorControls(list, false);
    EXPECT_EQ(list[0].Input, -1);
    EXPECT_EQ(list[0].Volume, -1);

    list[0].PendingGet = FlagInput | FlagVolume;
    SyncMonitorControls(list, false);
    EXPECT_EQ(list[0].Input, 0x11);
    EXPECT_EQ(list[0].Volume, 80);
    EXPECT_EQ(list[0].MaxVolume, 50);
}

} // namespace
} // namespace kelvora
