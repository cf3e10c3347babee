#pragma once

// The simulated world as the scenario describes it; shared by the parser and the simulator.

#include "simulator/simulator.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::simulator::detail
{

enum class PathKind
{
    Auto, // an active path when the device and its adapter are active
    Present,
    Absent,
    SourceFails, // the source-name request fails
    TargetFails, // the target-name request fails
};

struct DeviceSpec // a monitor device of an adapter
{
    std::u16string Name; // \\.\DISPLAY1\Monitor0
    std::u16string String = u"Generic PnP Monitor";
    std::u16string Id;         // interface path
    std::uint32_t Flags = 0x3; // DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED
    PathKind Path = PathKind::Auto;
    bool HasTargetPath = false;
    std::u16string TargetPath; // the path's monitorDevicePath when it differs from Id
    std::u16string FriendlyName;
};

struct DisplaySpec // an adapter and the display monitor it shows
{
    std::u16string Name;       // \\.\DISPLAY1
    std::uint32_t Flags = 0x1; // DISPLAY_DEVICE_ATTACHED_TO_DESKTOP
    bool HasAdapter = true;
    bool HasDisplayMonitor = true;
    bool InfoFails = false;
    bool ModeFails = false;
    std::int64_t Width = 1920, Height = 1080, X = 0, Y = 0;
    std::vector<DeviceSpec> Devices;
    std::vector<int> Monitors;     // indices into World::Monitors
    std::vector<FaultRule> Faults; // for the two HMONITOR functions
};

struct World
{
    std::vector<DisplaySpec> Displays;
    std::vector<MonitorState> Monitors;
    std::set<std::string, std::less<>> Missing; // dxva2 functions left out of the table
    bool DisplayConfigFails = false;
    Latency Delays;
};

// The dxva2 functions by name, in table order.
inline constexpr std::string_view FunctionNames[] = {
    "GetNumberOfPhysicalMonitorsFromHMONITOR",
    "GetPhysicalMonitorsFromHMONITOR",
    "DestroyPhysicalMonitor",
    "GetMonitorBrightness",
    "SetMonitorBrightness",
    "GetMonitorContrast",
    "SetMonitorContrast",
    "GetMonitorColorTemperature",
    "SetMonitorColorTemperature",
    "GetVCPFeatureAndVCPFeatureReply",
    "SetVCPFeature",
    "RestoreMonitorFactoryDefaults",
    "RestoreMonitorFactoryColorDefaults",
    "SaveCurrentMonitorSettings",
};

[[nodiscard]] bool ParseScenario(std::string_view text, std::string_view fileName, World& world,
                                 std::string& error);

} // namespace kelvora::simulator::detail
