#include "display/discovery.h"

#include "display/display_sources.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kelvora
{

std::vector<DisplayDevice> DisplayDevices;
std::vector<DisplayMonitor> DisplayMonitors;
std::vector<PhysicalMonitor> PhysicalMonitors;

namespace
{

// DISPLAY_DEVICEW.StateFlags bits. An adapter reports ATTACHED_TO_DESKTOP and a monitor device
// ACTIVE in the same bit.
constexpr std::uint32_t AttachedToDesktop = 0x1;
constexpr std::uint32_t MonitorActive = 0x1;
constexpr std::uint32_t MirroringDriver = 0x8;

// The mode of an adapter whose mode could not be read: no desktop area at all.
const AdapterEntry NoMode{};

// Ordinal by UTF-16 code unit, so "\\.\DISPLAY10" sorts before "\\.\DISPLAY2".
template <typename Entry> void SortByDevice(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.Device < b.Device; });
}

void DestroyHandle(MonitorHandle handle)
{
    if (handle && MonitorApi.DestroyPhysicalMonitor)
        MonitorApi.DestroyPhysicalMonitor(handle);
}

std::optional<std::vector<DisplayTargetEntry>> QueryTargets()
{
    if (!PlatformDisplaySources.QueryDisplayTargets)
        return std::nullopt;
    return PlatformDisplaySources.QueryDisplayTargets();
}

std::u16string FriendlyNameAmong(const std::optional<std::vector<DisplayTargetEntry>>& targets,
                                 const std::u16string& devicePath)
{
    std::u16string result;
    if (!targets)
        return result;
    // No early exit: when several active paths show the same monitor, the last one names it.
    for (const DisplayTargetEntry& target : *targets)
    {
        if (target.SourceNameRead && target.TargetNameRead &&
            target.MonitorDevicePath == devicePath)
            result = target.MonitorFriendlyDeviceName;
    }
    return result;
}

// A monitor device is named after its adapter, then "\", then its own part: the adapter's
// name alone would also claim \\.\DISPLAY10\Monitor0 for \\.\DISPLAY1.
bool BelongsToDisplay(std::u16string_view device, std::u16string_view display)
{
    return device.size() > display.size() && device.starts_with(display) &&
           device[display.size()] == u'\\';
}

} // namespace

void ReleasePhysicalMonitors()
{
    for (const auto& monitor : PhysicalMonitors)
        DestroyHandle(monitor.Handle);
    PhysicalMonitors.clear();
}

void ListDisplayDevices()
{
    DisplayDevices.clear();
    if (!PlatformDisplaySources.EnumerateAdapters)
        return;
    for (const AdapterEntry& adapter : PlatformDisplaySources.EnumerateAdapters())
    {
        if ((adapter.StateFlags & MirroringDriver) || !(adapter.StateFlags & AttachedToDesktop))
            continue;
        // An adapter whose mode cannot be read shows no desktop area rather than another's.
        const AdapterEntry& mode = adapter.ModeRead ? adapter : NoMode;
        for (const MonitorDeviceEntry& monitor : adapter.Monitors)
        {
            if ((monitor.StateFlags & MirroringDriver) || !(monitor.StateFlags & MonitorActive))
                continue;
            DisplayDevices.push_back({monitor.DeviceId, monitor.DeviceName, monitor.DeviceString,
                                      mode.Width, mode.Height, mode.X, mode.Y});
        }
    }
}

void ListDisplayMonitors()
{
    DisplayMonitors.clear();
    if (PlatformDisplaySources.EnumerateDisplayMonitors)
    {
        for (const DisplayMonitorEntry& entry : PlatformDisplaySources.EnumerateDisplayMonitors())
        {
            // Without its device name a display monitor would claim every monitor device.
            if (entry.InfoRead)
                DisplayMonitors.push_back({entry.Handle, entry.Device});
        }
    }
    SortByDevice(DisplayMonitors);
}

std::u16string GetMonitorFriendlyName(const std::u16string& devicePath)
{
    return FriendlyNameAmong(QueryTargets(), devicePath);
}

void DiscoverMonitors()
{
    ReleasePhysicalMonitors();
    ListDisplayDevices();
    ListDisplayMonitors();
    if (!MonitorApi.GetNumberOfPhysicalMonitorsFromHMONITOR ||
        !MonitorApi.GetPhysicalMonitorsFromHMONITOR)
        return;

    // The display paths are read once for all monitors, not once per monitor: the query is the
    // slowest step of discovery.
    std::optional<std::vector<DisplayTargetEntry>> targets;
    bool targetsQueried = false;
    const auto friendlyName = [&](const std::u16string& devicePath) {
        if (!targetsQueried)
            targets = QueryTargets();
        targetsQueried = true;
        return FriendlyNameAmong(targets, devicePath);
    };

    std::int64_t number = 0;
    for (const DisplayMonitor& display : DisplayMonitors)
    {
        Dword count = 0;
        if (!MonitorApi.GetNumberOfPhysicalMonitorsFromHMONITOR(display.Handle, &count) ||
            count == 0)
            continue;
        std::vector<PhysicalMonitorRecord> handles(count, PhysicalMonitorRecord{});
        if (!MonitorApi.GetPhysicalMonitorsFromHMONITOR(display.Handle, count, handles.data()))
            continue;

        // Pairing is purely by position: the k-th matching monitor device gets the k-th handle.
        std::size_t paired = 0;
        for (const DisplayDevice& device : DisplayDevices)
        {
            if (!BelongsToDisplay(device.Device, display.Device))
                continue;
            if (paired >= handles.size())
                break;
            PhysicalMonitor monitor;
            monitor.Number = ++number;
            monitor.Name = friendlyName(device.DevicePath);
            if (monitor.Name.empty())
                monitor.Name = device.Description;
            monitor.Description = device.Description;
            monitor.Device = device.Device;
            monitor.DevicePath = device.DevicePath;
            monitor.Width = device.Width;
            monitor.Height = device.Height;
            monitor.X = device.X;
            monitor.Y = device.Y;
            monitor.Handle = handles[paired++].hPhysicalMonitor;
            PhysicalMonitors.push_back(std::move(monitor));
        }
        // A handle no monitor device claims would otherwise stay open until the process ends.
        for (std::size_t k = paired; k < handles.size(); ++k)
            DestroyHandle(handles[k].hPhysicalMonitor);
    }
    SortByDevice(PhysicalMonitors);
}

} // namespace kelvora
