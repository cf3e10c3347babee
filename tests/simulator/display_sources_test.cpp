/*
 * Tests the display sources against the simulator: a scenario text loaded into the fixture lists
 * displays, their monitor devices and physical monitors, and which queries are absent or fail. The
 * tests check what adapter enumeration, display-monitor enumeration, physical-monitor counts and
 * display-config targets report for it. Sources() reads whatever scenario is loaded at the time of
 * each call.
 */
#include "simulator_fixture.h"

namespace kelvora::simulator::testing
{
namespace
{

using DisplaySourcesTest = SimulatorTest;

TEST_F(DisplaySourcesTest, AdaptersAndDisplayMonitorsFollowTheScenario)
{
    // device lines set the monitor devices an adapter reports and monitor lines the physical
    // monitors behind its handle, so the two counts can differ; DISPLAY10 stays second, so
    // adapters keep scenario order rather than name order.
    Load(R"(
display \\.\DISPLAY1
  flags 0x5
  mode 1920 1080 0 0
  device Monitor0
    string Generic PnP Monitor
    id \\?\DISPLAY#AAA0001#5&1&0&UID1#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}
  device Monitor1
    string Second Panel
    flags 0x2
  monitor
display \\.\DISPLAY10
  mode 1280 1024 -1280 -24
  monitor
  monitor
display \\.\DISPLAY2
  flags 0x9
  mode fails
  device \\.\DISPLAY2\Odd
)");
    const auto adapters = Sources().EnumerateAdapters();
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].DeviceName, u"\\\\.\\DISPLAY1");
    EXPECT_EQ(adapters[0].StateFlags, 0x5u);
    EXPECT_TRUE(adapters[0].ModeRead);
    EXPECT_EQ(adapters[0].Width, 1920);
    ASSERT_EQ(adapters[0].Monitors.size(), 2u);
    // A device's name is its adapter's name, a backslash and the name on its line.
    EXPECT_EQ(adapters[0].Monitors[0].DeviceName, u"\\\\.\\DISPLAY1\\Monitor0");
    EXPECT_EQ(adapters[0].Monitors[0].DeviceId,
              u"\\\\?\\DISPLAY#AAA0001#5&1&0&UID1#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}");
    // Monitor0 sets no flags, so it gets 0x3, the flags a generated device also carries.
    EXPECT_EQ(adapters[0].Monitors[0].StateFlags, 0x3u);
    EXPECT_EQ(adapters[0].Monitors[1].DeviceName, u"\\\\.\\DISPLAY1\\Monitor1");
    EXPECT_EQ(adapters[0].Monitors[1].DeviceString, u"Second Panel");
    EXPECT_EQ(adapters[0].Monitors[1].StateFlags, 0x2u);

    // Without device lines, one active device per physical monitor, each with its own path.
    EXPECT_EQ(adapters[1].DeviceName, u"\\\\.\\DISPLAY10");
    EXPECT_EQ(adapters[1].X, -1280);
    EXPECT_EQ(adapters[1].Y, -24);
    EXPECT_EQ(adapters[1].Height, 1024);
    ASSERT_EQ(adapters[1].Monitors.size(), 2u);
    EXPECT_EQ(adapters[1].Monitors[1].DeviceName, u"\\\\.\\DISPLAY10\\Monitor1");
    EXPECT_EQ(adapters[1].Monitors[1].DeviceString, u"Generic PnP Monitor");
    EXPECT_EQ(adapters[1].Monitors[1].StateFlags, 0x3u);
    EXPECT_NE(adapters[1].Monitors[0].DeviceId, adapters[1].Monitors[1].DeviceId);
    EXPECT_NE(adapters[0].Monitors[1].DeviceId, adapters[1].Monitors[1].DeviceId);

    EXPECT_EQ(adapters[2].StateFlags, 0x9u);
    // mode fails leaves ModeRead false and the size at zero.
    EXPECT_FALSE(adapters[2].ModeRead);
    EXPECT_EQ(adapters[2].Width, 0);
    ASSERT_EQ(adapters[2].Monitors.size(), 1u);
    EXPECT_EQ(adapters[2].Monitors[0].DeviceName, u"\\\\.\\DISPLAY2\\Odd");

    const auto displays = Sources().EnumerateDisplayMonitors();
    ASSERT_EQ(displays.size(), 3u);
    for (int d = 0; d < 3; ++d)
    {
        // Handles are numbered by display index, and each names its adapter.
        EXPECT_EQ(displays[d].Handle, DisplayMonitorHandle(d));
        EXPECT_TRUE(displays[d].InfoRead);
        EXPECT_EQ(displays[d].Device, adapters[d].DeviceName);
    }
    // More handles than devices, or the other way round, as the scenario says.
    Dword count = 0;
    ASSERT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(displays[0].Handle, &count));
    EXPECT_EQ(count, 1u);
    ASSERT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(displays[1].Handle, &count));
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(displays[2].Handle, &count));
    // DISPLAY2 has a device line but no monitor line, so its handle has no physical monitors.
    EXPECT_EQ(count, 0u);
}

TEST_F(DisplaySourcesTest, AdaptersAndDisplayMonitorsCanBeMissingOrUnreadable)
{
    // adapter absent drops a display from adapter enumeration only, display-monitor absent from
    // display monitors only, and info-fails keeps the handle but fails its information.
    Load(R"(
display \\.\DISPLAY1
  adapter absent
  monitor
display \\.\DISPLAY2
  display-monitor absent
  monitor
display \\.\DISPLAY3
  display-monitor info-fails
  monitor
)");
    const auto adapters = Sources().EnumerateAdapters();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].DeviceName, u"\\\\.\\DISPLAY2");
    EXPECT_EQ(adapters[1].DeviceName, u"\\\\.\\DISPLAY3");

    const auto displays = Sources().EnumerateDisplayMonitors();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].Device, u"\\\\.\\DISPLAY1");
    EXPECT_TRUE(displays[0].InfoRead);
    // Keeps its scenario index 2 although listed second, since DISPLAY2 has no display monitor.
    EXPECT_EQ(displays[1].Handle, DisplayMonitorHandle(2));
    EXPECT_FALSE(displays[1].InfoRead);
    EXPECT_EQ(displays[1].Device, u"");
    // Its handle still works: only the information about it fails.
    Dword count = 0;
    EXPECT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(displays[1].Handle, &count));
    EXPECT_EQ(count, 1u);
}

TEST_F(DisplaySourcesTest, DisplayTargetsFollowEachDevicesPath)
{
    // Devices with flags 0x2 and no path line, path absent, and the device on DISPLAY2 with flags
    // 0x8 give no target; path present adds one despite flags 0x2.
    Load(R"(
display \\.\DISPLAY1
  device
    id ID-auto
    friendly Studio 27
  device
    id ID-inactive
    flags 0x2
    friendly Hidden
  device
    id ID-forced
    flags 0x2
    path present
  device
    id ID-absent
    path absent
  device
    id ID-source
    path source-fails
    friendly Source Fails
  device
    id ID-target
    path target-fails
  device
    id ID-other
    target-path id-OTHER
    friendly Other Case
display \\.\DISPLAY2
  flags 0x8
  device
    id ID-detached
)");
    const auto targets = Sources().QueryDisplayTargets();
    ASSERT_TRUE(targets.has_value());
    struct Expected
    {
        bool Source;
        bool Target;
        std::u16string Path;
        std::u16string Name;
    };
    // A failed name read affects only its own flag: ID-source keeps its path and friendly name,
    // ID-target its path; target-path replaces the id and keeps its case.
    const Expected expected[] = {
        {true, true, u"ID-auto", u"Studio 27"},       {true, true, u"ID-forced", u""},
        {false, true, u"ID-source", u"Source Fails"}, {true, false, u"ID-target", u""},
        {true, true, u"id-OTHER", u"Other Case"},
    };
    ASSERT_EQ(targets->size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ((*targets)[i].SourceNameRead, expected[i].Source);
        EXPECT_EQ((*targets)[i].TargetNameRead, expected[i].Target);
        EXPECT_EQ((*targets)[i].MonitorDevicePath, expected[i].Path);
        EXPECT_EQ((*targets)[i].MonitorFriendlyDeviceName, expected[i].Name);
    }

    // A failing display-config query empties the whole result, while adapter enumeration still
    // works.
    Load("display-config fails\ndisplay \\\\.\\DISPLAY1\n  monitor\n");
    EXPECT_FALSE(Sources().QueryDisplayTargets().has_value());
    EXPECT_EQ(Sources().EnumerateAdapters().size(), 1u);
}

TEST_F(DisplaySourcesTest, SourcesReadTheWorldWhenCalled)
{
    // Made before Load, yet it sees DISPLAY7.
    const auto sources = Sources();
    Load("display \\\\.\\DISPLAY7\n  monitor\n");
    const auto adapters = sources.EnumerateAdapters();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].DeviceName, u"\\\\.\\DISPLAY7");
}

} // namespace
} // namespace kelvora::simulator::testing
