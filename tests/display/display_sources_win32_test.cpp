#include "display/discovery.h"
#include "display/display_sources.h"
#include "display/display_sources_win32.h"
#include "display/monitor_api.h"
#include "display/monitor_api_loader_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

namespace kelvora
{
namespace
{

// Against the machine's own displays: what it reports differs between machines, so these check
// that the platform's answers arrive intact through the seam rather than any particular layout.
class Win32DisplaySourcesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        LoadDisplayConfigEntryPoints();
        UseWin32DisplaySources();
    }
    void TearDown() override
    {
        ReleaseEntryPointLibraries();
        PlatformDisplaySources = DisplaySources{};
        DisplayDevices.clear();
        DisplayMonitors.clear();
    }
};

TEST_F(Win32DisplaySourcesTest, EveryDisplayMonitorIsAnAdapterOfTheDesktop)
{
    ListDisplayDevices();
    ListDisplayMonitors();
    if (DisplayMonitors.empty())
        GTEST_SKIP() << "no display monitor on this machine";
    const auto adapters = PlatformDisplaySources.EnumerateAdapters();
    for (const DisplayMonitor& display : DisplayMonitors)
    {
        const auto adapter = std::find_if(adapters.begin(), adapters.end(), [&](const auto& a) {
            return a.DeviceName == display.Device;
        });
        ASSERT_NE(adapter, adapters.end())
            << std::string(display.Device.begin(), display.Device.end());
        EXPECT_TRUE(adapter->ModeRead);
        // Wine reports 0 x 0 as the mode of a secondary adapter; only the primary's is sure.
        if (adapter->StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)
        {
            EXPECT_GT(adapter->Width, 0);
            EXPECT_GT(adapter->Height, 0);
        }
    }
}

TEST_F(Win32DisplaySourcesTest, ActivePathsNameTheMonitorDevicesByTheirInterfacePath)
{
    ListDisplayDevices();
    const auto targets = PlatformDisplaySources.QueryDisplayTargets();
    ASSERT_TRUE(targets.has_value());
    if (targets->empty())
        GTEST_SKIP() << "no active display path on this machine";
    for (const DisplayTargetEntry& target : *targets)
    {
        ASSERT_TRUE(target.SourceNameRead && target.TargetNameRead);
        // The join of discovery: an active path's target is an active monitor device, and the
        // display configuration spells its path as EnumDisplayDevicesW does.
        const auto device =
            std::find_if(DisplayDevices.begin(), DisplayDevices.end(),
                         [&](const auto& d) { return d.DevicePath == target.MonitorDevicePath; });
        EXPECT_NE(device, DisplayDevices.end())
            << std::string(target.MonitorDevicePath.begin(), target.MonitorDevicePath.end());
    }
    const DisplayTargetEntry& last = targets->back();
    EXPECT_EQ(GetMonitorFriendlyName(last.MonitorDevicePath), last.MonitorFriendlyDeviceName);
}

TEST_F(Win32DisplaySourcesTest, WithoutTheDisplayConfigurationEntriesTheQueryFails)
{
    MonitorApi.QueryDisplayConfig = nullptr;
    EXPECT_FALSE(PlatformDisplaySources.QueryDisplayTargets().has_value());
}

} // namespace
} // namespace kelvora
