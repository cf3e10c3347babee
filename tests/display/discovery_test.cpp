/*
 * Checks monitor discovery against scripted worlds in the simulator. Each test loads a scenario
 * through SimulatedWorld::Load, runs DiscoverMonitors and then inspects the global
 * PhysicalMonitors, DisplayMonitors and DisplayDevices lists and the simulator's call log.
 * DiscoveredEntries reduces each physical monitor to its number, its device name and the scenario
 * monitor behind its handle, so the pairing of devices with handles can be compared case by case.
 * Further tests cover modes taken from the adapter, friendly names read from the active display
 * paths, the release of unpaired and replaced handles, and discovery when platform entry points
 * are missing.
 */
#include "display/discovery.h"

#include "display/sync.h"
#include "model/decimal_text.h"
#include "simulated_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvora
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

using DiscoveryTest = SimulatedWorld;

// One discovered monitor as the pairing tests compare it; the defaulted equality lets EXPECT_EQ
// compare whole vectors, and PrintTo lets a failure print them readably.
struct Entry
{
    // The monitor number discovery assigned. Numbers follow the order of the displays in the
    // scenario and count only entries that were kept, so skipped displays leave no gaps.
    std::int64_t Number;
    // Full monitor device name, such as \\.\DISPLAY1\Monitor0, which is also the key the
    // discovered list is sorted by.
    std::u16string Device;
    int ScenarioMonitor; // whose handle the entry holds

    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& entry, std::ostream* out)
    {
        *out << "{" << entry.Number << ", " << std::string(entry.Device.begin(), entry.Device.end())
             << ", monitor " << entry.ScenarioMonitor << "}";
    }
};

// Each call to ScenarioMonitorOf adds a probe call to the simulator log, so tests that inspect the
// log afterwards only look at functions the probe does not use.
std::vector<Entry> DiscoveredEntries()
{
    std::vector<Entry> entries;
    for (const auto& monitor : PhysicalMonitors)
        entries.push_back({monitor.Number, monitor.Device, ScenarioMonitorOf(monitor.Handle)});
    return entries;
}

// Worked order for the first case: "\\.\DISPLAY10\Monitor0" sorts before "\\.\DISPLAY1\Monitor0"
// because '0' (0x30) is below '\' (0x5C), while the numbers 1, 2, 3 still follow the scenario
// order DISPLAY1, DISPLAY10, DISPLAY2. In the case with flags, only DISPLAY1's Monitor2 and
// DISPLAY4 survive, so DISPLAY4 gets number 2 and scenario monitor 3. In the last case the
// scenario monitors are DISPLAY1's (0), DISPLAY3's (1) and DISPLAY4's (2), so only 2 is listed.
TEST_F(DiscoveryTest, PairsDevicesWithHandlesByPositionThenSortsByDevice)
{
    struct Case
    {
        const char* name;
        const char* scenario;
        std::vector<Entry> expected;
    } const cases[] = {
        {"numbers follow display order; DISPLAY1 stops at its one handle",
         R"(
display \\.\DISPLAY1
  monitor
display \\.\DISPLAY10
  monitor
display \\.\DISPLAY2
  monitor
)",
         {{2, u"\\\\.\\DISPLAY10\\Monitor0", 1},
          {1, u"\\\\.\\DISPLAY1\\Monitor0", 0},
          {3, u"\\\\.\\DISPLAY2\\Monitor0", 2}}},
        {"a display with handles to spare leaves a longer name's device alone",
         R"(
display \\.\DISPLAY1
  device Monitor0
  monitor
  monitor
display \\.\DISPLAY10
  monitor
)",
         {{2, u"\\\\.\\DISPLAY10\\Monitor0", 2}, {1, u"\\\\.\\DISPLAY1\\Monitor0", 0}}},
        {"displays and monitors sort by code unit, capitals first",
         R"(
display \\.\DISPLAYb
  monitor
display \\.\DISPLAYC
  monitor
)",
         {{1, u"\\\\.\\DISPLAYC\\Monitor0", 1}, {2, u"\\\\.\\DISPLAYb\\Monitor0", 0}}},
        {"more handles than devices: the first handle is paired",
         R"(
display \\.\DISPLAY1
  device Monitor0
  monitor
  monitor
)",
         {{1, u"\\\\.\\DISPLAY1\\Monitor0", 0}}},
        {"more devices than handles: the first device is paired",
         R"(
display \\.\DISPLAY1
  device Monitor0
  device Monitor1
  monitor
)",
         {{1, u"\\\\.\\DISPLAY1\\Monitor0", 0}}},
        {"inactive or mirroring devices and detached or mirroring adapters are passed over",
         R"(
display \\.\DISPLAY1
  device Monitor0
    flags 0x2
  device Monitor1
    flags 0xB
  device Monitor2
  monitor
display \\.\DISPLAY2
  flags 0x9
  monitor
display \\.\DISPLAY3
  flags 0x4
  monitor
display \\.\DISPLAY4
  monitor
)",
         {{1, u"\\\\.\\DISPLAY1\\Monitor2", 0}, {2, u"\\\\.\\DISPLAY4\\Monitor0", 3}}},
        {"a display monitor without its device name claims nothing",
         R"(
display \\.\DISPLAY1
  display-monitor info-fails
  monitor
display \\.\DISPLAY2
  monitor
)",
         {{1, u"\\\\.\\DISPLAY2\\Monitor0", 1}}},
        {"no count, a zero count or no handles: the display contributes nothing",
         R"(
display \\.\DISPLAY1
  fault GetNumberOfPhysicalMonitorsFromHMONITOR always
  monitor
display \\.\DISPLAY2
  device Monitor0
display \\.\DISPLAY3
  fault GetPhysicalMonitorsFromHMONITOR always
  monitor
display \\.\DISPLAY4
  monitor
)",
         {{1, u"\\\\.\\DISPLAY4\\Monitor0", 2}}},
    };
    // The cases share one fixture, so each case must reload its world before discovering.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Load clears the discovery lists first, so handles from the previous case are forgotten
        // rather than released against the new world.
        ASSERT_TRUE(Load(c.scenario));
        DiscoverMonitors();
        EXPECT_EQ(DiscoveredEntries(), c.expected);
    }
}

// A monitor device belongs to the adapter whose name is followed by its own part: \\.\DISPLAY1
// is not \\.\DISPLAY10.
TEST_F(DiscoveryTest, ElevenDisplaysPairEachDeviceWithItsOwnAdapter)
{
    // Loads a scenario file instead of going through Load, so the simulator's tables are installed
    // by hand below, exactly as Load would install them.
    std::string error;
    ASSERT_TRUE(simulator::LoadScenarioFile(KELVORA_SCENARIO_DIR "/eleven-displays.txt", error))
        << error;
    // Without these two assignments, discovery would still use whatever tables SetUp or an earlier
    // test left in place.
    MonitorApi = simulator::Api();
    PlatformDisplaySources = simulator::Sources();
    DiscoverMonitors();

    // Scenario monitors 0 and 1 are both behind DISPLAY1; DISPLAY<n> for n >= 2 shows monitor n.
    // Numbers follow the display order, DISPLAY1, DISPLAY10, DISPLAY11, DISPLAY2, ...; the list
    // is in device order, where "\\.\DISPLAY10\..." comes before "\\.\DISPLAY1\...".
    const auto entry = [](int display, std::int64_t number) {
        // Builds the entry for the single monitor behind DISPLAY<display>, whose scenario monitor
        // index equals the display number for every display except DISPLAY1.
        return Entry{number, u"\\\\.\\DISPLAY" + DecimalText(display) + u"\\Monitor0", display};
    };
    // Worked order: "DISPLAY10\" and "DISPLAY11\" come before "DISPLAY1\" because '0' and '1' sort
    // below '\'. The numbers follow the display order: DISPLAY1 is 1, DISPLAY10 is 2, DISPLAY11 is
    // 3, and DISPLAY2 through DISPLAY9 take 4 to 11.
    std::vector<Entry> expected{entry(10, 2), entry(11, 3), {1, u"\\\\.\\DISPLAY1\\Monitor0", 0}};
    for (int display = 2; display <= 9; ++display)
        expected.push_back(entry(display, display + 2));
    // Monitor 1 is absent from the expected list: it is DISPLAY1's spare handle and is never
    // paired.
    EXPECT_EQ(DiscoveredEntries(), expected);
    // The hub's second monitor has no device of its own: its handle goes back at once.
    EXPECT_THAT(CallsOf("DestroyPhysicalMonitor"), ElementsAre(::testing::StartsWith("1 ")));

    // So a change for the monitor of DISPLAY10 reaches that monitor and no other.
    MonitorControls record;
    record.Device = u"\\\\.\\DISPLAY10\\Monitor0";
    // Index 0 is DISPLAY10's entry, because the list is sorted by device.
    record.DevicePath = PhysicalMonitors.at(0).DevicePath;
    record.MaxBrightness = 100;
    record.Brightness = 42;
    record.PendingSet = FlagBrightness;
    MonitorControlsList list{record};
    simulator::ClearCallLog();
    // With saveToMonitor false, only the pending brightness write should reach a monitor.
    SyncMonitorControls(list, false);
    // "10" is the scenario monitor behind DISPLAY10. A prefix match of \\.\DISPLAY1 would have
    // sent the write to monitor 0 or 1 instead.
    EXPECT_THAT(CallsOf("SetMonitorBrightness"), ElementsAre("10 SetMonitorBrightness 42"));
}

// DisplayMonitors uses plain code-unit order on the adapter name alone, so here "\\.\DISPLAY1"
// sorts before "\\.\DISPLAY10", unlike the device names with a trailing backslash part.
TEST_F(DiscoveryTest, DisplayMonitorsSortByDevice)
{
    ASSERT_TRUE(Load(R"(
display \\.\DISPLAY2
  monitor
display \\.\DISPLAY10
  monitor
display \\.\DISPLAY1
  monitor
)"));
    DiscoverMonitors();
    std::vector<std::u16string> devices;
    for (const auto& display : DisplayMonitors)
        devices.push_back(display.Device);
    EXPECT_THAT(devices, ElementsAre(u"\\\\.\\DISPLAY1", u"\\\\.\\DISPLAY10", u"\\\\.\\DISPLAY2"));
    // DISPLAY1 is the third display in the scenario, so handle 2 at index 0 shows that each handle
    // moved together with its device during the sort.
    EXPECT_EQ(DisplayMonitors[0].Handle, simulator::DisplayMonitorHandle(2));
}

// Both devices of DISPLAY1 share its one mode (clone mode). DISPLAY2's mode read fails, and the
// expected zeros show that the preceding adapter's values are not carried over.
TEST_F(DiscoveryTest, MonitorsCarryTheModeOfTheirAdapter)
{
    ASSERT_TRUE(Load(R"(
display \\.\DISPLAY1
  mode 1280 1024 -1280 -200
  device Monitor0
  device Monitor1
  monitor
  monitor
display \\.\DISPLAY2
  mode fails
  monitor
)"));
    DiscoverMonitors();
    struct Mode
    {
        std::int64_t Width, Height, X, Y;
        bool operator==(const Mode&) const = default;
    };
    std::vector<Mode> modes;
    for (const auto& monitor : PhysicalMonitors)
        modes.push_back({monitor.Width, monitor.Height, monitor.X, monitor.Y});
    // Clone mode shares the adapter's area; an unreadable mode is no area, not the previous one.
    EXPECT_EQ(modes, (std::vector<Mode>{
                         {1280, 1024, -1280, -200}, {1280, 1024, -1280, -200}, {0, 0, 0, 0}}));
}

// Each device's id is its device path, and "friendly" names its active path's target.
// "target-path" makes the path report a different device path than the device's own. The path
// lines make the source or target name unreadable or leave the device without an active path.
// Monitor8 is flagged as inactive.
constexpr char FriendlyNameScenario[] = R"(
display \\.\DISPLAY1
  device Monitor0
    id PATH-A
    friendly Sim Display 27
  device Monitor1
    id PATH-B
  device Monitor2
    id PATH-C
    friendly Sim C
    path source-fails
  device Monitor3
    id PATH-D
    friendly Sim D
    path target-fails
  device Monitor4
    id PATH-E
    friendly Sim E
    path absent
  device Monitor5
    id PATH-F
    target-path path-f
    friendly Sim F
  device Monitor6
    id PATH-G
    friendly First
  device Monitor7
    id PATH-H
    target-path PATH-G
    friendly Second
  device Monitor8
    flags 0x2
    id PATH-I
    friendly Sim I
  monitor
)";

// GetMonitorFriendlyName is called here without a prior DiscoverMonitors. The cases show that the
// match on the device path is exact and case-sensitive, and that the last matching path wins.
TEST_F(DiscoveryTest, FriendlyNameOfTheActivePathWithThatDevicePath)
{
    ASSERT_TRUE(Load(FriendlyNameScenario));
    struct Case
    {
        std::u16string path, expected;
    } const cases[] = {
        {u"PATH-A", u"Sim Display 27"},
        {u"PATH-B", u""},       // the path has no friendly name
        {u"PATH-C", u""},       // source name unreadable
        {u"PATH-D", u""},       // target name unreadable
        {u"PATH-E", u""},       // no active path
        {u"PATH-I", u""},       // an inactive device has no active path
        {u"PATH-F", u""},       // the path reads path-f: case matters
        {u"path-f", u"Sim F"},  //
        {u"PATH-G", u"Second"}, // two paths show it: the last wins
        {u"PATH-H", u""},       //
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMonitorFriendlyName(c.path), c.expected)
            << std::string(c.path.begin(), c.path.end());

    // Without a display-target query, every lookup returns an empty name, even for a path that
    // matched above.
    PlatformDisplaySources.QueryDisplayTargets = nullptr;
    EXPECT_EQ(GetMonitorFriendlyName(u"PATH-A"), u"");
}

// Name takes the friendly name of the active path when there is one and otherwise the device
// string, while Description always holds the device string. The second case makes the
// display-configuration query fail, so both names fall back.
TEST_F(DiscoveryTest, NameFallsBackToTheDeviceString)
{
    constexpr char monitors[] = R"(
display \\.\DISPLAY1
  device Monitor0
    string Office Panel
    friendly Sim Display 27
  monitor
display \\.\DISPLAY2
  device Monitor0
    string Corner Screen
  monitor
)";
    struct Case
    {
        std::string prefix;
        std::vector<std::u16string> names;
    } const cases[] = {
        {"", {u"Sim Display 27", u"Corner Screen"}},
        {"display-config fails\n", {u"Office Panel", u"Corner Screen"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.prefix);
        ASSERT_TRUE(Load(c.prefix + monitors));
        int queries = 0;
        // Wraps the simulator's query to count its calls while still returning its answer.
        PlatformDisplaySources.QueryDisplayTargets =
            [&queries, query = simulator::Sources().QueryDisplayTargets] {
                ++queries;
                return query();
            };
        DiscoverMonitors();
        // One read per discovery, not one per monitor: two monitors here still cause a single
        // query.
        EXPECT_EQ(queries, 1) << "the display paths are read once for every monitor";
        ASSERT_EQ(PhysicalMonitors.size(), 2u);
        EXPECT_EQ(PhysicalMonitors[0].Name, c.names[0]);
        EXPECT_EQ(PhysicalMonitors[1].Name, c.names[1]);
        EXPECT_EQ(PhysicalMonitors[0].Description, u"Office Panel");
        EXPECT_EQ(PhysicalMonitors[1].Description, u"Corner Screen");
        EXPECT_EQ(PhysicalMonitors[1].DevicePath,
                  u"\\\\?\\DISPLAY#SIMD2M0#1&0000#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}");
    }
}

// DISPLAY1 has one device and two handles. Discovery destroys the spare handle of scenario monitor
// 1 at once, and ReleasePhysicalMonitors later destroys only the kept handle of monitor 0, with no
// handle released twice or left open.
TEST_F(DiscoveryTest, AnUnpairedHandleIsReleasedAtOnceAndOnlyOnce)
{
    ASSERT_TRUE(Load(R"(
display \\.\DISPLAY1
  device Monitor0
  monitor
  monitor
)"));
    DiscoverMonitors();
    const auto destroyed = CallsOf("DestroyPhysicalMonitor");
    ASSERT_EQ(destroyed.size(), 1u);
    // DescribeCall starts each line with the scenario monitor, so "1 " identifies the spare
    // handle.
    EXPECT_EQ(destroyed[0].substr(0, 2), "1 ");

    simulator::ClearCallLog();
    ReleasePhysicalMonitors();
    const auto released = CallsOf("DestroyPhysicalMonitor");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].substr(0, 2), "0 ");
    // Releasing also empties the list, so a later release or discovery cannot destroy these
    // handles again.
    EXPECT_THAT(PhysicalMonitors, IsEmpty());
    EXPECT_THAT(simulator::HandleErrors(), IsEmpty());
}

// Gives three monitors across two adapters, one of them with a friendly name.
constexpr char ThreeMonitors[] = R"(
display \\.\DISPLAY1
  device Monitor0
    friendly Sim Display 27
  monitor
display \\.\DISPLAY2
  monitor
  monitor
)";

// Turns handles into the same integers the call log records as arguments, so the two can be
// compared.
std::vector<std::int64_t> HandleValues(const std::vector<PhysicalMonitor>& monitors)
{
    std::vector<std::int64_t> values;
    for (const auto& monitor : monitors)
        values.push_back(
            static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(monitor.Handle)));
    return values;
}

// Reads the raw first argument, the handle, rather than the text form, because handles differ
// between runs.
std::vector<std::int64_t> DestroyedHandleValues()
{
    std::vector<std::int64_t> values;
    for (const auto& call : simulator::CallLog())
    {
        if (call.Function == "DestroyPhysicalMonitor")
            values.push_back(call.Arguments.at(0));
    }
    return values;
}

// A second discovery must get fresh handles yet keep each monitor's number, name, device and path.
// The unordered match requires that each handle from the first discovery is destroyed exactly
// once.
TEST_F(DiscoveryTest, RediscoveryKeepsIdentitiesAndReleasesEveryOldHandleOnce)
{
    ASSERT_TRUE(Load(ThreeMonitors));
    DiscoverMonitors();
    const auto first = PhysicalMonitors;
    ASSERT_EQ(first.size(), 3u);
    simulator::ClearCallLog();

    DiscoverMonitors();
    ASSERT_EQ(PhysicalMonitors.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(PhysicalMonitors[i].Number, first[i].Number);
        EXPECT_EQ(PhysicalMonitors[i].Name, first[i].Name);
        EXPECT_EQ(PhysicalMonitors[i].Device, first[i].Device);
        EXPECT_EQ(PhysicalMonitors[i].DevicePath, first[i].DevicePath);
        EXPECT_NE(PhysicalMonitors[i].Handle, first[i].Handle);
    }
    EXPECT_THAT(DestroyedHandleValues(), UnorderedElementsAreArray(HandleValues(first)));
    EXPECT_THAT(simulator::HandleErrors(), IsEmpty());
}

// Both enumerations are replaced with empty answers. All three lists must end up empty, and every
// handle from the first discovery must still be destroyed.
TEST_F(DiscoveryTest, RediscoveryWithNoDisplaysEmptiesEveryListAfterReleasing)
{
    ASSERT_TRUE(Load(ThreeMonitors));
    DiscoverMonitors();
    const auto first = PhysicalMonitors;
    simulator::ClearCallLog();

    PlatformDisplaySources.EnumerateAdapters = [] { return std::vector<AdapterEntry>{}; };
    PlatformDisplaySources.EnumerateDisplayMonitors = [] {
        return std::vector<DisplayMonitorEntry>{};
    };
    DiscoverMonitors();
    EXPECT_THAT(PhysicalMonitors, IsEmpty());
    EXPECT_THAT(DisplayMonitors, IsEmpty());
    EXPECT_THAT(DisplayDevices, IsEmpty());
    EXPECT_THAT(DestroyedHandleValues(), UnorderedElementsAreArray(HandleValues(first)));
    EXPECT_THAT(simulator::HandleErrors(), IsEmpty());
}

TEST_F(DiscoveryTest, WithoutThePhysicalMonitorFunctionsNoMonitorIsListed)
{
    for (const std::string missing :
         {"GetNumberOfPhysicalMonitorsFromHMONITOR", "GetPhysicalMonitorsFromHMONITOR"})
    {
        SCOPED_TRACE(missing);
        // A "missing" line removes that entry point from the simulator's table before the monitors
        // are described.
        ASSERT_TRUE(Load("missing " + missing + ThreeMonitors));
        DiscoverMonitors();
        EXPECT_THAT(PhysicalMonitors, IsEmpty());
        // Adapters and display monitors are still listed: the two displays and three devices. Only
        // the physical monitor step is skipped, and it makes no simulator call at all.
        EXPECT_EQ(DisplayMonitors.size(), 2u);
        EXPECT_EQ(DisplayDevices.size(), 3u);
        EXPECT_THAT(Calls(), IsEmpty());
    }
}

} // namespace
} // namespace kelvora
