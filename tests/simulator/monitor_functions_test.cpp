/*
 * Exercises the simulated monitor-configuration API through a fixture that loads a text scenario
 * of displays and monitors, hands out physical monitor handles, and records calls, pauses and
 * handle errors. Each test loads a scenario first, because a later Load rebuilds the world and
 * makes earlier handles unknown. Each test then drives the API functions and checks the return
 * value, LastError, and the Current and Stored values read back through Monitor(i). Extra scenario
 * lines add faults, latencies, quirks, missing functions and connection states, and the tests
 * check that refusals leave every value untouched and that fault counters are kept per function,
 * per VCP code and per monitor or display. A second group covers monitors unplugged or silenced
 * while a process still holds their handles.
 */
#include "simulator_fixture.h"

#include <chrono>
#include <functional>

namespace kelvora::simulator::testing
{
namespace
{

// Expected LastError values; each refusal below compares LastError against one of these exactly.
constexpr Dword ErrorInvalidHandle = 6;
constexpr Dword ErrorInvalidParameter = 87;
constexpr Dword ErrorCallNotImplemented = 120;
// Monitor-level failures: no answer comes from a silent or absent monitor, unsupported from a VCP
// code the monitor lacks, and invalid data from a VCP value above its maximum or from an injected
// fault.
constexpr Dword ErrorNoAnswer = 0xC0262582;
constexpr Dword ErrorVcpNotSupported = 0xC0262584;
constexpr Dword ErrorInvalidData = 0xC0262585;

// One display with one monitor. Brightness and contrast give minimum, current and maximum, while
// the colour gains and volume give current then maximum. The default lines are the factory values
// a restore returns to.
constexpr std::string_view OneMonitor = R"(
display \\.\DISPLAY1
  monitor
    brightness 10 60 200
    contrast 0 70 100
    preset 5
    red 40 255
    green 41 255
    blue 42 255
    volume 30 80
    input 0x0F
    default brightness 100
    default contrast 50
    default preset 3
    default red 128
    default green 129
    default blue 130
    default volume 20
    default input 0x11
)";

// Adds a one-monitor loader and keeps that monitor's handle for the test body.
class MonitorFunctionsTest : public SimulatorTest
{
  protected:
    // Extra lines indented like the monitor's settings attach to that monitor, while unindented
    // ones such as latency or missing stand at top level.
    void LoadOne(std::string_view extra = {})
    {
        Load(std::string(OneMonitor) + std::string(extra));
        // at(0) throws if the scenario yields no monitor on display 0, so a broken scenario fails
        // loudly.
        handle = HandlesOf(0).at(0);
        // Clears the log so the discovery calls made here do not appear in a test's own log
        // checks.
        ClearCallLog();
    }

    // Good only until the next Load or LoadOne; a reloaded world refuses it.
    MonitorHandle handle = nullptr;
};

TEST_F(MonitorFunctionsTest, ReadsBackWhatWasWritten)
{
    LoadOne();
    // Only current changes on a write; min and max must come back as the scenario's 10 and 200.
    Dword min = 0, current = 0, max = 0;
    ASSERT_TRUE(SetMonitorBrightness(handle, 150));
    ASSERT_TRUE(GetMonitorBrightness(handle, &min, &current, &max));
    EXPECT_EQ(std::vector<Dword>({min, current, max}), std::vector<Dword>({10, 150, 200}));
    ASSERT_TRUE(SetMonitorContrast(handle, 33));
    ASSERT_TRUE(GetMonitorContrast(handle, &min, &current, &max));
    EXPECT_EQ(std::vector<Dword>({min, current, max}), std::vector<Dword>({0, 33, 100}));
    // -1 is a sentinel, so the check fails if the read leaves the output untouched.
    ColorTemperatureCode preset = -1;
    // Preset 0 and, elsewhere, 8 are accepted, while -1 and 9 are refused, so the accepted presets
    // span 0 to 8.
    ASSERT_TRUE(SetMonitorColorTemperature(handle, 0));
    ASSERT_TRUE(GetMonitorColorTemperature(handle, &preset));
    EXPECT_EQ(preset, 0);

    // One VCP case: the code written, the value to write, the maximum the read must report, and
    // the member of MonitorValues the write must land in.
    struct Case
    {
        std::uint8_t Code;
        Dword Value;
        Dword Maximum;
        Dword MonitorValues::*Field;
    };
    // Values sit at the edges: brightness one below its maximum of 200, contrast at 100, red at 0,
    // green at 255, and volume at its maximum of 80. Input reports a maximum of 0.
    const Case cases[] = {
        {0x10, 199, 200, &MonitorValues::Brightness}, {0x12, 100, 100, &MonitorValues::Contrast},
        {0x16, 0, 255, &MonitorValues::Red},          {0x18, 255, 255, &MonitorValues::Green},
        {0x1A, 7, 255, &MonitorValues::Blue},         {0x60, 0x12, 0, &MonitorValues::Input},
        {0x62, 80, 80, &MonitorValues::Volume},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Code);
        ASSERT_TRUE(SetVCPFeature(handle, c.Code, c.Value));
        // Checks the simulator's state directly, so a write that only echoed its value through the
        // read path would still fail here.
        EXPECT_EQ(Monitor(0).Current.*c.Field, c.Value);
        // The program asks without a code type, and for the input without a maximum.
        Dword value = 1234;
        ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(handle, c.Code, nullptr, &value, nullptr));
        EXPECT_EQ(value, c.Value);
        // -1 and 1234 are sentinels; the checks fail if the call leaves the code type or maximum
        // unwritten.
        int codeType = -1;
        Dword maximum = 1234;
        ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(handle, c.Code, &codeType, &value, &maximum));
        EXPECT_EQ(maximum, c.Maximum);
        EXPECT_EQ(codeType, 1); // MC_SET_PARAMETER
    }
}

TEST_F(MonitorFunctionsTest, RefusedCallsChangeNothing)
{
    // Adds a second monitor on the same display whose volume is marked unsupported, so VCP 0x62 is
    // refused there but not on the first.
    Load(std::string(OneMonitor) + "\n  monitor\n    volume unsupported\n");
    const auto first = HandlesOf(0).at(0);
    const auto noVolume = HandlesOf(0).at(1);
    struct Case
    {
        const char* What;
        std::function<WinBool()> Call;
        Dword Error;
    };
    // Shared output for every read case; its value is never checked, only that nothing in the
    // monitors moved.
    Dword value = 0;
    // The Set functions refuse out-of-range values with ErrorInvalidParameter, for example 9 and
    // 201 just outside 10..200. SetVCPFeature refuses them with ErrorInvalidData. Code 0x14 is
    // unknown for both reads and writes. A null current pointer, or a null maximum for
    // GetMonitorBrightness, is an invalid parameter.
    const Case cases[] = {
        {"brightness below minimum", [&] { return SetMonitorBrightness(first, 9); },
         ErrorInvalidParameter},
        {"brightness above maximum", [&] { return SetMonitorBrightness(first, 201); },
         ErrorInvalidParameter},
        {"contrast above maximum", [&] { return SetMonitorContrast(first, 101); },
         ErrorInvalidParameter},
        {"preset -1", [&] { return SetMonitorColorTemperature(first, -1); }, ErrorInvalidParameter},
        {"preset 9", [&] { return SetMonitorColorTemperature(first, 9); }, ErrorInvalidParameter},
        {"brightness VCP above maximum", [&] { return SetVCPFeature(first, 0x10, 201); },
         ErrorInvalidData},
        {"red above maximum", [&] { return SetVCPFeature(first, 0x16, 256); }, ErrorInvalidData},
        {"volume above maximum", [&] { return SetVCPFeature(first, 0x62, 81); }, ErrorInvalidData},
        {"unknown VCP write", [&] { return SetVCPFeature(first, 0x14, 5); }, ErrorVcpNotSupported},
        {"unknown VCP read",
         [&] { return GetVCPFeatureAndVCPFeatureReply(first, 0x14, nullptr, &value, nullptr); },
         ErrorVcpNotSupported},
        {"VCP read without current",
         [&] { return GetVCPFeatureAndVCPFeatureReply(first, 0x10, nullptr, nullptr, nullptr); },
         ErrorInvalidParameter},
        {"brightness read without maximum",
         [&] { return GetMonitorBrightness(first, &value, &value, nullptr); },
         ErrorInvalidParameter},
        {"unsupported volume write", [&] { return SetVCPFeature(noVolume, 0x62, 10); },
         ErrorVcpNotSupported},
        {"unsupported volume read",
         [&] { return GetVCPFeatureAndVCPFeatureReply(noVolume, 0x62, nullptr, &value, &value); },
         ErrorVcpNotSupported},
    };
    for (const auto& c : cases)
    {
        // Snapshots both monitors before each call, so a refusal that altered the other monitor is
        // caught as well.
        const auto before = ValuesOf(Monitor(0).Current);
        const auto beforeSecond = ValuesOf(Monitor(1).Current);
        EXPECT_FALSE(c.Call()) << c.What;
        EXPECT_EQ(LastError(), c.Error) << c.What;
        EXPECT_EQ(ValuesOf(Monitor(0).Current), before) << c.What;
        EXPECT_EQ(ValuesOf(Monitor(1).Current), beforeSecond) << c.What;
    }
}

// Runs call the given number of times and writes T for each success and F for each failure. A
// fault every second call over 6 calls gives TFTFTF. Zero or negative times gives an empty string.
std::string Outcomes(const std::function<WinBool()>& call, int times)
{
    std::string outcomes;
    for (int i = 0; i < times; ++i)
        outcomes += call() ? 'T' : 'F';
    return outcomes;
}

TEST_F(MonitorFunctionsTest, FaultsFailAlwaysOnceOrEveryNthCall)
{
    // With every N, the Nth, 2Nth and later calls fail, counted from the first call after loading,
    // so every 1 behaves like always.
    const struct
    {
        const char* Fault;
        const char* Outcomes;
    } cases[] = {
        {"always", "FFFFFF"},  {"once", "FTTTTT"},    {"every 1", "FFFFFF"},
        {"every 2", "TFTFTF"}, {"every 3", "TTFTTF"},
    };
    for (const auto& c : cases)
    {
        // Reloading per case resets the fault counter; the once case expects its failure on the
        // first call even after earlier cases used the same function.
        LoadOne(std::string("    fault GetMonitorBrightness ") + c.Fault + "\n");
        Dword min = 0, current = 0, max = 0;
        EXPECT_EQ(Outcomes([&] { return GetMonitorBrightness(handle, &min, &current, &max); }, 6),
                  c.Outcomes)
            << c.Fault;
        // Other functions of the same monitor are not affected.
        EXPECT_TRUE(GetMonitorContrast(handle, &min, &current, &max)) << c.Fault;
    }
    // A faulted write reports ErrorInvalidData and leaves brightness at the scenario's 60.
    LoadOne("    fault SetMonitorBrightness always\n");
    EXPECT_FALSE(SetMonitorBrightness(handle, 100));
    EXPECT_EQ(LastError(), ErrorInvalidData);
    EXPECT_EQ(Monitor(0).Current.Brightness, 60u);
}

TEST_F(MonitorFunctionsTest, AVcpFaultCountsOnlyItsOwnCode)
{
    // The read fault counts only reads of 0x60, and the write fault counts only writes to 0x62.
    LoadOne("    fault GetVCPFeatureAndVCPFeatureReply 0x60 once\n"
            "    fault SetVCPFeature 0x62 every 2\n");
    Dword value = 0;
    // A read of another code does not use up the once fault on 0x60.
    EXPECT_TRUE(GetVCPFeatureAndVCPFeatureReply(handle, 0x10, nullptr, &value, nullptr));
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(handle, 0x60, nullptr, &value, nullptr));
    EXPECT_TRUE(GetVCPFeatureAndVCPFeatureReply(handle, 0x60, nullptr, &value, nullptr));
    // The retry after the single failure returns the scenario's input 0x0F.
    EXPECT_EQ(value, 0x0Fu);

    EXPECT_TRUE(SetVCPFeature(handle, 0x16, 1));
    // Writes to 0x16 in between do not advance the 0x62 counter. The first 0x62 write succeeds,
    // the second fails, and volume stays at 10.
    EXPECT_TRUE(SetVCPFeature(handle, 0x62, 10));
    EXPECT_TRUE(SetVCPFeature(handle, 0x16, 2));
    EXPECT_FALSE(SetVCPFeature(handle, 0x62, 11));
    EXPECT_EQ(Monitor(0).Current.Volume, 10u);
}

TEST_F(MonitorFunctionsTest, FaultsBelongToTheirMonitorOrDisplay)
{
    // Display-level faults apply to the display functions of DISPLAY1 only, and the colour
    // temperature fault to its first monitor only. DISPLAY2 has none.
    Load(R"(
display \\.\DISPLAY1
  fault GetNumberOfPhysicalMonitorsFromHMONITOR once
  fault GetPhysicalMonitorsFromHMONITOR every 2
  monitor
    fault GetMonitorColorTemperature always
  monitor
display \\.\DISPLAY2
  monitor
)");
    Dword count = 0;
    // The once fault fails display 0's first count, and display 1 is unaffected.
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), &count));
    EXPECT_EQ(LastError(), ErrorInvalidData);
    EXPECT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(1), &count));
    // Display 0's second call succeeds because the once fault is spent.
    EXPECT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), &count));
    EXPECT_EQ(count, 2u);
    PhysicalMonitorRecord records[2] = {};
    // With every 2, the first call succeeds and the second fails; no HandlesOf ran before, so
    // these are the first two calls.
    EXPECT_TRUE(GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), 2, records));
    EXPECT_FALSE(GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), 2, records));

    ColorTemperatureCode preset = 0;
    // The always fault hits only the first monitor's handle; the second monitor on the same
    // display answers.
    EXPECT_FALSE(GetMonitorColorTemperature(records[0].hPhysicalMonitor, &preset));
    EXPECT_TRUE(GetMonitorColorTemperature(records[1].hPhysicalMonitor, &preset));
}

TEST_F(MonitorFunctionsTest, ASilentMonitorFailsEveryCallAfterItsLatency)
{
    // never-answers sits inside the monitor, and the two top-level latency lines make reads pause
    // 40 ms and writes 50 ms before they fail.
    LoadOne("    never-answers\nlatency read 40\nlatency write 50\n");
    const auto before = ValuesOf(Monitor(0).Current);
    Dword min = 0, current = 0, max = 0;
    EXPECT_FALSE(GetMonitorBrightness(handle, &min, &current, &max));
    EXPECT_EQ(LastError(), ErrorNoAnswer);
    EXPECT_FALSE(SetVCPFeature(handle, 0x62, 10));
    EXPECT_FALSE(SaveCurrentMonitorSettings(handle));
    // One recorded pause per paused call, the read and the VCP write; the failed save adds no
    // entry here.
    EXPECT_EQ(Pauses, std::vector<int>({40, 50}));
    // Nothing changed, although the write was attempted.
    EXPECT_EQ(ValuesOf(Monitor(0).Current), before);
}

TEST_F(MonitorFunctionsTest, PausesByKindOfCall)
{
    // latency realistic gives the pauses the cases check: 40 ms for reads, 50 ms for writes, 200
    // ms for a save, 3000 ms for either restore.
    LoadOne("latency realistic\n");
    Dword value = 0;
    ColorTemperatureCode preset = 0;
    struct Case
    {
        const char* What;
        std::function<WinBool()> Call;
        int Pause;
    };
    const Case cases[] = {
        {"read", [&] { return GetMonitorBrightness(handle, &value, &value, &value); }, 40},
        {"VCP read",
         [&] { return GetVCPFeatureAndVCPFeatureReply(handle, 0x62, nullptr, &value, nullptr); },
         40},
        {"preset read", [&] { return GetMonitorColorTemperature(handle, &preset); }, 40},
        {"write", [&] { return SetMonitorContrast(handle, 20); }, 50},
        {"VCP write", [&] { return SetVCPFeature(handle, 0x60, 3); }, 50},
        {"save", [&] { return SaveCurrentMonitorSettings(handle); }, 200},
        {"restore", [&] { return RestoreMonitorFactoryDefaults(handle); }, 3000},
        {"colour restore", [&] { return RestoreMonitorFactoryColorDefaults(handle); }, 3000},
    };
    for (const auto& c : cases)
    {
        // Cleared per case, so each call must add exactly one pause of its kind.
        Pauses.clear();
        EXPECT_TRUE(c.Call()) << c.What;
        EXPECT_EQ(Pauses, std::vector<int>({c.Pause})) << c.What;
    }
    Pauses.clear();
    // Changing the restore latency through CurrentLatency takes effect on the next call without a
    // reload.
    CurrentLatency().Restore = 4500;
    EXPECT_TRUE(RestoreMonitorFactoryDefaults(handle));
    // Discovery and DestroyPhysicalMonitor add no pause, so only the 4500 ms restore is recorded.
    HandlesOf(0);
    EXPECT_TRUE(DestroyPhysicalMonitor(handle));
    EXPECT_EQ(Pauses, std::vector<int>({4500}));
}

// Benchmarks price each call at its latency, so a real pause must never end early.
TEST_F(MonitorFunctionsTest, ARealPauseLastsItsLatencyAtLeast)
{
    // An empty hook turns off the fixture's recording, so the simulator actually waits.
    SetPauseHook({});
    for (const int latency : {1, 2, 3, 25})
    {
        // Each latency gets its own reload, so the read latency is the only one set.
        LoadOne("latency read " + std::to_string(latency) + "\n");
        Dword value = 0;
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(GetMonitorBrightness(handle, &value, &value, &value));
        // steady_clock is monotonic, so a change of the wall clock cannot shorten the measured
        // time.
        EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(latency))
            << latency << " ms";
    }
}

TEST_F(MonitorFunctionsTest, AMissingFunctionIsLeftOutAndFailsAsNotImplemented)
{
    LoadOne("missing SetVCPFeature\n");
    // Api() gives the function table; a missing function's entry is null while the others stay
    // set.
    const auto table = Api();
    EXPECT_EQ(table.SetVCPFeature, nullptr);
    EXPECT_NE(table.GetVCPFeatureAndVCPFeatureReply, nullptr);
    EXPECT_NE(table.GetPhysicalMonitorsFromHMONITOR, nullptr);

    // What the replacement DLL, which cannot leave out an export, answers instead.
    EXPECT_FALSE(SetVCPFeature(handle, 0x62, 10));
    // Called directly it still refuses, with ErrorCallNotImplemented, and the volume keeps the
    // scenario's 30.
    EXPECT_EQ(LastError(), ErrorCallNotImplemented);
    EXPECT_EQ(Monitor(0).Current.Volume, 30u);

    // Missing applies per function: removing the monitor list leaves the count function in place.
    Load(std::string(OneMonitor) + "missing GetPhysicalMonitorsFromHMONITOR\n");
    EXPECT_EQ(Api().GetPhysicalMonitorsFromHMONITOR, nullptr);
    EXPECT_NE(Api().GetNumberOfPhysicalMonitorsFromHMONITOR, nullptr);
    PhysicalMonitorRecord record{};
    EXPECT_FALSE(GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), 1, &record));
    EXPECT_EQ(LastError(), ErrorCallNotImplemented);
}

TEST_F(MonitorFunctionsTest, QuirksShowInWhatTheMonitorReports)
{
    // input-high-byte moves the input into the high byte of reports. ignores-volume accepts a
    // volume write but keeps the value. zero-maximum lets a brightness of 0 0 0 stand.
    // above-maximum lets a contrast current of 120 exceed its maximum of 100.
    Load(R"(
display \\.\DISPLAY1
  monitor
    input 0x0F
    quirk input-high-byte
    quirk ignores-volume
  monitor
    brightness 0 0 0
    quirk zero-maximum
    contrast 0 120 100
    quirk above-maximum
)");
    const auto handles = HandlesOf(0);
    Dword value = 0, min = 1, max = 1;
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(handles[0], 0x60, nullptr, &value, nullptr));
    // The scenario's 0x0F comes back shifted up a byte, as 0x0F00.
    EXPECT_EQ(value, 0x0F00u);
    // A write in the high-byte form, 0x1100, is stored as 0x11, and a plain 0x12 is stored as is
    // and reported as 0x1200.
    ASSERT_TRUE(SetVCPFeature(handles[0], 0x60, 0x1100));
    EXPECT_EQ(Monitor(0).Current.Input, 0x11u);
    ASSERT_TRUE(SetVCPFeature(handles[0], 0x60, 0x12));
    EXPECT_EQ(Monitor(0).Current.Input, 0x12u);
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(handles[0], 0x60, nullptr, &value, nullptr));
    EXPECT_EQ(value, 0x1200u);

    EXPECT_TRUE(SetVCPFeature(handles[0], 0x62, 10));
    // The write succeeds but volume keeps 50, the value a monitor has when its scenario gives no
    // volume line.
    EXPECT_EQ(Monitor(0).Current.Volume, 50u);

    ASSERT_TRUE(GetMonitorBrightness(handles[1], &min, &value, &max));
    EXPECT_EQ(std::vector<Dword>({min, value, max}), std::vector<Dword>({0, 0, 0}));
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(handles[1], 0x10, nullptr, &value, &max));
    EXPECT_EQ(max, 0u);
    // With a maximum of 0, only 0 can be written.
    EXPECT_TRUE(SetMonitorBrightness(handles[1], 0));
    EXPECT_FALSE(SetMonitorBrightness(handles[1], 1));
    ASSERT_TRUE(GetMonitorContrast(handles[1], &min, &value, &max));
    // The current above its maximum is reported as loaded, not clamped.
    EXPECT_EQ(std::vector<Dword>({min, value, max}), std::vector<Dword>({0, 120, 100}));
}

TEST_F(MonitorFunctionsTest, RestoresFactoryDefaultsAndSavesCurrentSettings)
{
    LoadOne();
    // Snapshot of the scenario's stored values, to show below that the save replaced them.
    const auto started = ValuesOf(Monitor(0).Current);
    ASSERT_TRUE(SetMonitorBrightness(handle, 11));
    ASSERT_TRUE(SetMonitorContrast(handle, 12));
    ASSERT_TRUE(SetMonitorColorTemperature(handle, 8));
    ASSERT_TRUE(SetVCPFeature(handle, 0x16, 13));
    ASSERT_TRUE(SetVCPFeature(handle, 0x18, 14));
    ASSERT_TRUE(SetVCPFeature(handle, 0x1A, 15));
    ASSERT_TRUE(SetVCPFeature(handle, 0x62, 16));
    ASSERT_TRUE(SetVCPFeature(handle, 0x60, 17));

    // The colour restore resets preset, red, green and blue to the defaults 3, 128, 129, 130 and
    // keeps the rest. ValuesOf orders brightness, contrast, preset, red, green, blue, volume,
    // input.
    ASSERT_TRUE(RestoreMonitorFactoryColorDefaults(handle));
    EXPECT_EQ(ValuesOf(Monitor(0).Current),
              (std::vector<std::int64_t>{11, 12, 3, 128, 129, 130, 16, 17}));
    ASSERT_TRUE(SaveCurrentMonitorSettings(handle));
    // A save copies all eight current values into Stored.
    EXPECT_EQ(ValuesOf(Monitor(0).Stored), ValuesOf(Monitor(0).Current));

    // The full restore also resets brightness, contrast, volume and input, to 100, 50, 20 and
    // 0x11.
    ASSERT_TRUE(RestoreMonitorFactoryDefaults(handle));
    EXPECT_EQ(ValuesOf(Monitor(0).Current),
              (std::vector<std::int64_t>{100, 50, 3, 128, 129, 130, 20, 0x11}));
    // A restore does not store; the last save does.
    EXPECT_EQ(ValuesOf(Monitor(0).Stored),
              (std::vector<std::int64_t>{11, 12, 3, 128, 129, 130, 16, 17}));
    EXPECT_NE(ValuesOf(Monitor(0).Stored), started);
}

TEST_F(MonitorFunctionsTest, HandsOutFreshHandlesAndTracksTheirRelease)
{
    // The second monitor has a description line; the first gets the default text checked below.
    Load("display \\\\.\\DISPLAY1\n  monitor\n  monitor\n    description Zweiter\n");
    const auto first = HandlesOf(0);
    // Each discovery hands out new handles, distinct from each other and from every earlier
    // discovery, yet both sets address the same two monitors.
    const auto second = HandlesOf(0);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[0], second[0]);
    EXPECT_NE(first[1], second[1]);

    PhysicalMonitorRecord records[2] = {};
    ASSERT_TRUE(GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), 2, records));
    EXPECT_EQ(std::u16string(records[0].szPhysicalMonitorDescription), u"Generic PnP Monitor");
    EXPECT_EQ(std::u16string(records[1].szPhysicalMonitorDescription), u"Zweiter");

    EXPECT_TRUE(DestroyPhysicalMonitor(first[1]));
    ClearCallLog();
    // The destroyed handle is refused with ErrorInvalidHandle, while the second discovery's handle
    // for the same monitor still works.
    EXPECT_FALSE(SetMonitorBrightness(first[1], 20));
    EXPECT_EQ(LastError(), ErrorInvalidHandle);
    EXPECT_TRUE(SetMonitorBrightness(second[1], 20));
    EXPECT_TRUE(SetMonitorBrightness(first[0], 30));
    ASSERT_EQ(CallLog().size(), 3u);
    // The log still resolves the destroyed handle to monitor 1. Using it records no handle error;
    // only destroying it twice, or destroying an unknown handle, does.
    EXPECT_EQ(CallLog()[0].Monitor, 1); // known, though destroyed
    EXPECT_EQ(Monitor(1).Current.Brightness, 20u);
    EXPECT_EQ(Monitor(0).Current.Brightness, 30u);
    EXPECT_TRUE(HandleErrors().empty());

    EXPECT_FALSE(DestroyPhysicalMonitor(first[1]));
    // 0x2A was never handed out, so it is unknown rather than destroyed.
    const auto unknown = reinterpret_cast<MonitorHandle>(std::uintptr_t{0x2A});
    EXPECT_FALSE(DestroyPhysicalMonitor(unknown));
    // Formats a handle as 0x with lowercase hex, as the messages show it; 24 chars hold the
    // prefix, 16 digits and the terminator.
    const auto hex = [](MonitorHandle h) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
        return std::string(text);
    };
    EXPECT_EQ(HandleErrors(),
              (std::vector<std::string>{"DestroyPhysicalMonitor: handle " + hex(first[1]) +
                                            " of monitor 1 was already destroyed",
                                        "DestroyPhysicalMonitor: unknown handle 0x2a"}));

    // A new world knows none of the old handles.
    Load("display \\\\.\\DISPLAY1\n  monitor\n");
    // Load clears the handle errors of the previous world.
    EXPECT_TRUE(HandleErrors().empty());
    EXPECT_FALSE(SetMonitorBrightness(first[0], 30));
    ASSERT_FALSE(CallLog().empty());
    // -1 marks a call whose handle maps to no monitor.
    EXPECT_EQ(CallLog().back().Monitor, -1);
    const auto fresh = HandlesOf(0);
    EXPECT_NE(fresh[0], first[0]);
    EXPECT_NE(fresh[0], second[0]);
}

TEST_F(MonitorFunctionsTest, TheMonitorArrayMustMatchTheCount)
{
    // DISPLAY2 has its display-monitor marked absent, so the count for index 1 fails; index 2 does
    // not exist at all.
    Load("display \\\\.\\DISPLAY1\n  monitor\n  monitor\ndisplay \\\\.\\DISPLAY2\n"
         "  display-monitor absent\n  monitor\n");
    PhysicalMonitorRecord records[3] = {};
    // The array size must equal the count of 2, so 1 and 3 fail, as does a null array. No handle
    // is written into records by any of them.
    EXPECT_FALSE(GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), 1, records));
    EXPECT_FALSE(GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), 3, records));
    EXPECT_FALSE(GetPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), 2, nullptr));
    EXPECT_EQ(LastError(), ErrorInvalidParameter);
    EXPECT_EQ(records[0].hPhysicalMonitor, nullptr);

    Dword count = 0;
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(1), &count));
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(2), &count));
    // A null display handle fails with ErrorInvalidHandle, and a null count pointer fails too.
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(nullptr, &count));
    EXPECT_EQ(LastError(), ErrorInvalidHandle);
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), nullptr));
}

TEST_F(MonitorFunctionsTest, LogsEveryCallWithMonitorArgumentsAndResult)
{
    // DISPLAY1 has no monitors, so HandlesOf(1) discovers DISPLAY2's two monitors, the second
    // faulted on contrast writes.
    Load("display \\\\.\\DISPLAY1\ndisplay \\\\.\\DISPLAY2\n  monitor\n  monitor\n"
         "    fault SetMonitorContrast always\n");
    std::vector<CallRecord> hooked;
    // The hook gets each record as it is made, the discovery records from HandlesOf included.
    SetCallHook([&](const CallRecord& record) { hooked.push_back(record); });
    // Its two discovery calls become the first two log lines. They have monitor -1, the display
    // index 1 as first argument, then the count and the handles in decimal.
    const auto handles = HandlesOf(1);
    Dword value = 0;
    // VCP arguments log in decimal: 0x62 as 98 followed by the value, and a read logs only its
    // code, 0x60 as 96.
    SetVCPFeature(handles[0], 0x62, 40);
    SetMonitorContrast(handles[1], 40);
    GetVCPFeatureAndVCPFeatureReply(handles[1], 0x60, nullptr, &value, nullptr);
    DestroyPhysicalMonitor(handles[0]);
    // A raw handle of 1 resolves to no display, so the call fails and its display argument logs as
    // -1.
    GetNumberOfPhysicalMonitorsFromHMONITOR(reinterpret_cast<DisplayHandle>(std::uintptr_t{1}),
                                            &value);

    std::vector<std::string> lines;
    for (const auto& record : CallLog())
        lines.push_back(FormatCallRecord(record));
    const auto destroyed = std::to_string(reinterpret_cast<std::uintptr_t>(handles[0]));
    const auto other = std::to_string(reinterpret_cast<std::uintptr_t>(handles[1]));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "GetNumberOfPhysicalMonitorsFromHMONITOR monitor=-1 args=1 result=1",
                         "GetPhysicalMonitorsFromHMONITOR monitor=-1 args=1,2," + destroyed + "," +
                             other + " result=1",
                         "SetVCPFeature monitor=0 args=98,40 result=1",
                         "SetMonitorContrast monitor=1 args=40 result=0",
                         "GetVCPFeatureAndVCPFeatureReply monitor=1 args=96 result=1",
                         "DestroyPhysicalMonitor monitor=0 args=" + destroyed + " result=1",
                         "GetNumberOfPhysicalMonitorsFromHMONITOR monitor=-1 args=-1 result=0",
                     }));
    // Every logged record also reached the hook; hooked[2] is the SetVCPFeature record.
    ASSERT_EQ(hooked.size(), CallLog().size());
    EXPECT_EQ(hooked[2].Arguments, (std::vector<std::int64_t>{0x62, 40}));

    ClearCallLog();
    EXPECT_TRUE(CallLog().empty());

    // Handed to the hook alone, as the replacement dxva2.dll has them.
    KeepCallLog(false);
    // With keeping off, the call reaches only the hook: the log stays empty and hooked grows from
    // 7 to 8.
    SetMonitorContrast(handles[1], 40);
    KeepCallLog(true);
    EXPECT_TRUE(CallLog().empty());
    ASSERT_EQ(hooked.size(), 8u);
    EXPECT_EQ(hooked.back().Function, "SetMonitorContrast");
}

TEST_F(MonitorFunctionsTest, ReportsEveryChangeButNoReadOrRefusal)
{
    LoadOne();
    int changes = 0;
    SetChangeHook([&] { ++changes; });
    Dword value = 0;
    ColorTemperatureCode preset = 0;
    // A refused write, brightness 1 below the minimum of 10, reports no change. Each accepted
    // write, restore and save reports exactly one, and reads report none.
    const std::pair<std::function<WinBool()>, int> calls[] = {
        {[&] { return GetMonitorBrightness(handle, &value, &value, &value); }, 0},
        {[&] { return GetVCPFeatureAndVCPFeatureReply(handle, 0x10, nullptr, &value, nullptr); },
         0},
        {[&] { return GetMonitorColorTemperature(handle, &preset); }, 0},
        {[&] { return SetMonitorBrightness(handle, 1); }, 0},
        {[&] { return SetMonitorBrightness(handle, 20); }, 1},
        {[&] { return SetMonitorContrast(handle, 20); }, 1},
        {[&] { return SetMonitorColorTemperature(handle, 2); }, 1},
        {[&] { return SetVCPFeature(handle, 0x62, 2); }, 1},
        {[&] { return RestoreMonitorFactoryDefaults(handle); }, 1},
        {[&] { return RestoreMonitorFactoryColorDefaults(handle); }, 1},
        {[&] { return SaveCurrentMonitorSettings(handle); }, 1},
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
    {
        // Reset per call, so each entry must produce exactly its count.
        changes = 0;
        calls[i].first();
        EXPECT_EQ(changes, calls[i].second) << "call " << i;
    }
}

TEST_F(MonitorFunctionsTest, AResolverMapsThePlatformsDisplayHandles)
{
    Load("display \\\\.\\DISPLAY1\n  monitor\ndisplay \\\\.\\DISPLAY2\n  monitor\n  monitor\n");
    // FindDisplay matches the name case-sensitively and returns -1 when none matches.
    EXPECT_EQ(FindDisplay(u"\\\\.\\DISPLAY2"), 1);
    EXPECT_EQ(FindDisplay(u"\\\\.\\display2"), -1);
    const auto platformHandle = reinterpret_cast<DisplayHandle>(std::uintptr_t{0x10001});
    // The resolver turns platform handles into display indices. Once it is set, the simulator's
    // own DisplayMonitorHandle(0) no longer resolves, because the resolver returns -1 for it.
    SetDisplayResolver([&](DisplayHandle h) {
        return h == platformHandle ? FindDisplay(u"\\\\.\\DISPLAY2") : -1;
    });
    Dword count = 0;
    ASSERT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(platformHandle, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), &count));
}

TEST_F(MonitorFunctionsTest, StateTravelsAsText)
{
    // Each state line holds current or stored, the monitor index and the eight values in ValuesOf
    // order in decimal. Unset settings print as 50, preset 3 and input 15, and input 0x11 prints
    // as 17.
    Load("display \\\\.\\DISPLAY1\n  monitor\n    volume 30 80\n  monitor\n    input 0x11\n");
    // Current and Stored are separate; each edit shows on only its own line.
    Monitor(1).Current.Brightness = 77;
    Monitor(0).Stored.Preset = 8;
    const auto text = SaveState();
    EXPECT_EQ(text, "current 0 50 50 3 50 50 50 30 15\n"
                    "stored 0 50 50 8 50 50 50 30 15\n"
                    "current 1 77 50 3 50 50 50 50 17\n"
                    "stored 1 50 50 3 50 50 50 50 17\n");

    // A reload resets the values, and loading the text must reproduce it exactly.
    Load("display \\\\.\\DISPLAY1\n  monitor\n    volume 30 80\n  monitor\n    input 0x11\n");
    std::string error;
    ASSERT_TRUE(LoadState(text, error)) << error;
    EXPECT_EQ(SaveState(), text);

    // A refusal anywhere keeps every value, also those of the lines before it.
    const struct
    {
        const char* Text;
        const char* Error;
    } refusals[] = {
        {"current 0 1 2 3 4 5 6 7\n",
         "line 2: expected 'current' or 'stored', a monitor and eight values"},
        {"\ncurrent 0 1 2 3 4 5 6 7 8 9\n",
         "line 3: expected 'current' or 'stored', a monitor and eight values"},
        {"later 0 1 2 3 4 5 6 7 8\n",
         "line 2: expected 'current' or 'stored', a monitor and eight values"},
        {"stored 2 1 2 3 4 5 6 7 8\n", "line 2: the scenario has no monitor 2"},
        {"stored 0 1 2 9 4 5 6 7 8\n", "line 2: a value is out of range"},
        {"stored 0 1 2 3 4 5 6 7 4294967296\n", "line 2: a value is out of range"},
    };
    // The cases cover seven and ten values, an unknown keyword, a monitor the scenario lacks,
    // preset 9, and 4294967296, one past what 32 bits hold.
    for (const auto& refusal : refusals)
    {
        // The valid first line would change monitor 0; SaveState being unchanged shows it was not
        // applied either.
        EXPECT_FALSE(LoadState(std::string("current 0 9 9 1 9 9 9 9 9\n") + refusal.Text, error))
            << refusal.Text;
        EXPECT_EQ(error, refusal.Error);
        EXPECT_EQ(SaveState(), text) << refusal.Text;
    }
}

} // namespace
} // namespace kelvora::simulator::testing

namespace kelvora::simulator::testing
{
namespace
{

// A monitor unplugged, switched back on, or left connected but silent while a process keeps
// the handles of its last discovery.
TEST_F(SimulatorTest, MonitorsComeAndGoWhileHandlesAreHeld)
{
    // Monitor 1 has brightness 30, so its value can be followed through the connection changes.
    Load("display \\\\.\\DISPLAY1\n  monitor\n  monitor\n    brightness 0 30 100\n");
    const auto before = HandlesOf(0);
    ASSERT_EQ(before.size(), 2u);
    ClearCallLog();
    std::string error;

    // Each line names a monitor index and a state. absent drops monitor 0 from discovery, so only
    // one handle is found.
    ASSERT_TRUE(ApplyConnections("0 absent\n", error)) << error;
    const auto without = HandlesOf(0);
    ASSERT_EQ(without.size(), 1u);
    // The handles given out are logged, so that a test can account for every one.
    ASSERT_EQ(CallLog().size(), 2u);
    // The second record is GetPhysicalMonitorsFromHMONITOR: display 0, count 1, then the single
    // handle.
    EXPECT_EQ(CallLog()[1].Arguments,
              (std::vector<std::int64_t>{
                  0, 1, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(without[0]))}));
    Dword min = 0, current = 0, max = 0;
    EXPECT_TRUE(GetMonitorBrightness(without[0], &min, &current, &max));
    EXPECT_EQ(current, 30u);
    // The old handle still maps to monitor 0, which is absent, so the call fails with no answer
    // rather than as an invalid handle.
    EXPECT_FALSE(GetMonitorBrightness(before[0], &min, &current, &max));
    EXPECT_EQ(LastError(), ErrorNoAnswer);
    // An unplugged monitor's handle is still the process's to destroy.
    EXPECT_TRUE(DestroyPhysicalMonitor(before[0]));

    // silent keeps monitor 1 in discovery but makes it stop answering, so its write fails and
    // brightness stays 30.
    ASSERT_TRUE(ApplyConnections("0 present\n1 silent\n", error)) << error;
    const auto silent = HandlesOf(0);
    ASSERT_EQ(silent.size(), 2u);
    EXPECT_TRUE(SetMonitorBrightness(silent[0], 10));
    EXPECT_FALSE(SetMonitorBrightness(silent[1], 10));
    EXPECT_EQ(LastError(), ErrorNoAnswer);
    EXPECT_EQ(Monitor(1).Current.Brightness, 30u);

    // A last line without a newline is accepted.
    ASSERT_TRUE(ApplyConnections("1 present", error)) << error;
    // The handle from the silent period works once the monitor is present again, and none of these
    // steps recorded a handle error.
    EXPECT_TRUE(SetMonitorBrightness(silent[1], 10));
    EXPECT_TRUE(HandleErrors().empty());
}

TEST_F(SimulatorTest, ConnectionChangesAreAllOrNothing)
{
    // One monitor only, so any reference to monitor 1 must be refused.
    Load("display \\\\.\\DISPLAY1\n  monitor\n");
    const struct
    {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"0 absent\n1 absent\n", "line 2: the scenario has no monitor 1"},
        {"0 absent\n0 gone\n", "line 2: expected a monitor and 'present', 'absent' or 'silent'"},
        {"0 absent extra\n", "line 1: expected a monitor and 'present', 'absent' or 'silent'"},
        {"absent\n", "line 1: expected a monitor and 'present', 'absent' or 'silent'"},
    };
    // Several cases begin with a valid line that would unplug monitor 0. Discovery still finds one
    // monitor afterwards, so a later bad line keeps the earlier ones from applying.
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(ApplyConnections(c.Text, error)) << c.Text;
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(HandlesOf(0).size(), 1u) << c.Text;
    }
}

} // namespace
} // namespace kelvora::simulator::testing
