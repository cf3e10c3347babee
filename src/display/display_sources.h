#pragma once

#include "display/monitor_api.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvora
{

// What the platform's display enumeration answers, before discovery joins it. The Win32 shell
// fills these from EnumDisplayDevicesW/EnumDisplaySettingsW, EnumDisplayMonitors/GetMonitorInfoW
// and the display-configuration functions; native tests fill them from the simulator.

struct MonitorDeviceEntry // a monitor device of an adapter (DISPLAY_DEVICEW)
{
    std::u16string DeviceName;   // \\.\DISPLAY1\Monitor0
    std::u16string DeviceString; // Generic PnP Monitor
    std::u16string DeviceId;     // interface path, read with EDD_GET_DEVICE_INTERFACE_NAME
    std::uint32_t StateFlags = 0;
};

struct AdapterEntry // an adapter with its current mode and monitor devices, in index order
{
    std::u16string DeviceName; // \\.\DISPLAY1
    std::uint32_t StateFlags = 0;
    bool ModeRead = false; // EnumDisplaySettingsW succeeded
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t X = 0;
    std::int64_t Y = 0;
    std::vector<MonitorDeviceEntry> Monitors;
};

struct DisplayMonitorEntry // one EnumDisplayMonitors callback
{
    DisplayHandle Handle = nullptr;
    bool InfoRead = false; // GetMonitorInfoW succeeded
    std::u16string Device; // MONITORINFOEXW.szDevice
};

struct DisplayTargetEntry // one active display-configuration path
{
    bool SourceNameRead = false;
    bool TargetNameRead = false;
    std::u16string MonitorDevicePath;
    std::u16string MonitorFriendlyDeviceName;
};

struct DisplaySources
{
    // Adapters in index order, enumeration ended at the first failing call.
    std::function<std::vector<AdapterEntry>()> EnumerateAdapters;
    std::function<std::vector<DisplayMonitorEntry>()> EnumerateDisplayMonitors;
    // Empty when the buffer sizes or the query fail, or the functions are missing.
    std::function<std::optional<std::vector<DisplayTargetEntry>>()> QueryDisplayTargets;
};

extern DisplaySources PlatformDisplaySources;

} // namespace kelvora
