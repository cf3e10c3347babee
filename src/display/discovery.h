#pragma once

#include "display/monitor_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora
{

struct DisplayMonitor
{
    DisplayHandle Handle = nullptr;
    std::u16string Device; // \\.\DISPLAY1
};

struct DisplayDevice
{
    std::u16string DevicePath;
    std::u16string Device; // \\.\DISPLAY1\Monitor0
    std::u16string Description;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t X = 0;
    std::int64_t Y = 0;
};

struct PhysicalMonitor
{
    std::int64_t Number = 0;
    std::u16string Name;
    std::u16string Description;
    std::u16string Device;
    std::u16string DevicePath;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t X = 0;
    std::int64_t Y = 0;
    MonitorHandle Handle = nullptr; // owned until the next discovery releases it
};

extern std::vector<DisplayDevice> DisplayDevices;
extern std::vector<DisplayMonitor> DisplayMonitors;
extern std::vector<PhysicalMonitor> PhysicalMonitors;

// Rebuilds the three lists from PlatformDisplaySources and MonitorApi, releasing the handles of
// the previous discovery first.
void DiscoverMonitors();
void ReleasePhysicalMonitors();
void ListDisplayDevices();
void ListDisplayMonitors();
std::u16string GetMonitorFriendlyName(const std::u16string& devicePath);

} // namespace kelvora
