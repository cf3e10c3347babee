/*
 * Adapts the Win32 display enumeration to the portable DisplaySources records that discovery
 * joins. Each function copies the platform structures into plain entries and records whether each
 * read succeeded, instead of dropping the entry, so discovery decides what a partial answer means.
 * The display-configuration query goes through MonitorApi, whose pointers are read when the query
 * runs, not when UseWin32DisplaySources assigns the functions.
 */
#include "display/display_sources_win32.h"

#include "display/display_sources.h"
#include "display/monitor_api.h"
#include "win32/wide_string.h"

#include <windows.h>

#include <algorithm>

namespace kelvora
{
namespace
{

// Pins the structure sizes this code reads, so a header with a different layout fails to compile
// instead of misreading fields.
static_assert(sizeof(DISPLAY_DEVICEW) == 840 && sizeof(DEVMODEW) == 220);
static_assert(sizeof(MONITORINFOEXW) == 104);
static_assert(sizeof(DISPLAYCONFIG_PATH_INFO) == 72 && sizeof(DISPLAYCONFIG_MODE_INFO) == 64);
static_assert(sizeof(DISPLAYCONFIG_SOURCE_DEVICE_NAME) == 84 &&
              sizeof(DISPLAYCONFIG_TARGET_DEVICE_NAME) == 420);
static_assert(sizeof(UINT32) == sizeof(std::uint32_t) && sizeof(LONG) == sizeof(std::int32_t));

// Fixed-size platform buffers are not always terminated when full.
template <std::size_t Size> std::u16string Text(const WCHAR (&buffer)[Size])
{
    // The length is the first null or the whole buffer: a 32-character buffer filled with no
    // terminator yields all 32 characters.
    return FromWide(buffer,
                    static_cast<std::size_t>(std::find(buffer, buffer + Size, L'\0') - buffer));
}

bool NextDisplayDevice(const WCHAR* parent, DWORD index, DISPLAY_DEVICEW& device)
{
    // Clearing first means a failed call leaves no strings from the previous index, and cb must
    // hold the structure size for the call to fill it.
    device = DISPLAY_DEVICEW{};
    device.cb = sizeof(device);
    return ::EnumDisplayDevicesW(parent, index, &device, EDD_GET_DEVICE_INTERFACE_NAME) != FALSE;
}

std::vector<AdapterEntry> EnumerateAdapters()
{
    std::vector<AdapterEntry> adapters;
    DISPLAY_DEVICEW device;
    // Enumeration stops at the first index that fails, as the DisplaySources contract states.
    for (DWORD index = 0; NextDisplayDevice(nullptr, index, device); ++index)
    {
        AdapterEntry adapter;
        adapter.DeviceName = Text(device.DeviceName);
        adapter.StateFlags = device.StateFlags;

        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        // On failure the geometry stays 0, and ModeRead tells discovery not to trust it.
        adapter.ModeRead =
            ::EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode) != FALSE;
        if (adapter.ModeRead)
        {
            adapter.Width = mode.dmPelsWidth;
            adapter.Height = mode.dmPelsHeight;
            adapter.X = mode.dmPosition.x;
            adapter.Y = mode.dmPosition.y;
        }

        DISPLAY_DEVICEW monitor;
        // Passing the adapter's name lists the monitor devices under it; this loop also ends at
        // the first failure.
        for (DWORD monitorIndex = 0; NextDisplayDevice(device.DeviceName, monitorIndex, monitor);
             ++monitorIndex)
        {
            adapter.Monitors.push_back({Text(monitor.DeviceName), Text(monitor.DeviceString),
                                        Text(monitor.DeviceID), monitor.StateFlags});
        }
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

BOOL CALLBACK AddDisplayMonitor(HMONITOR handle, HDC, LPRECT, LPARAM context)
{
    // The context is the vector in EnumerateDisplayMonitors, valid only while that call runs.
    auto& monitors = *reinterpret_cast<std::vector<DisplayMonitorEntry>*>(context);
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    DisplayMonitorEntry entry;
    entry.Handle = handle;
    // The cast works because MONITORINFOEXW begins with MONITORINFO, and cbSize tells the call to
    // fill szDevice too.
    entry.InfoRead = ::GetMonitorInfoW(handle, reinterpret_cast<MONITORINFO*>(&info)) != FALSE;
    if (entry.InfoRead)
        entry.Device = Text(info.szDevice);
    monitors.push_back(std::move(entry));
    // An entry is kept even when its info failed, and TRUE lets enumeration continue.
    return TRUE;
}

std::vector<DisplayMonitorEntry> EnumerateDisplayMonitors()
{
    std::vector<DisplayMonitorEntry> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, AddDisplayMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Fills the request's header and asks for it; the caller has checked that the entry point loaded.
template <typename Request>
bool ReadDeviceInfo(Request& request, DISPLAYCONFIG_DEVICE_INFO_TYPE type, const LUID& adapter,
                    UINT32 id)
{
    request.header.type = type;
    // The header's size must cover the whole request, not just the header.
    request.header.size = sizeof(request);
    request.header.adapterId = adapter;
    request.header.id = id;
    return MonitorApi.DisplayConfigGetDeviceInfo(&request.header) == ERROR_SUCCESS;
}

std::optional<std::vector<DisplayTargetEntry>> QueryDisplayTargets()
{
    const auto& api = MonitorApi;
    // Any missing entry point gives nullopt, which differs from an empty list of active paths.
    if (!api.GetDisplayConfigBufferSizes || !api.QueryDisplayConfig ||
        !api.DisplayConfigGetDeviceInfo)
        return std::nullopt;

    UINT32 pathCount = 0, modeCount = 0;
    if (api.GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount);
    // Both calls use the same flag. A failure here, including when the configuration changes
    // between the two calls, returns nullopt with no retry.
    if (api.QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount,
                               modes.data(), nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    // The query may report fewer paths than the buffer holds.
    paths.resize(std::min<std::size_t>(pathCount, paths.size()));

    std::vector<DisplayTargetEntry> targets;
    // Each path yields one target, even when its names could not be read, so targets follow the
    // paths in order.
    for (const DISPLAYCONFIG_PATH_INFO& path : paths)
    {
        DisplayTargetEntry target;
        DISPLAYCONFIG_SOURCE_DEVICE_NAME source{};
        target.SourceNameRead = ReadDeviceInfo(source, DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME,
                                               path.sourceInfo.adapterId, path.sourceInfo.id);
        // The source name is only a gate and is not stored; the target name is asked for only when
        // it succeeds.
        if (target.SourceNameRead)
        {
            DISPLAYCONFIG_TARGET_DEVICE_NAME name{};
            target.TargetNameRead = ReadDeviceInfo(name, DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME,
                                                   path.targetInfo.adapterId, path.targetInfo.id);
            if (target.TargetNameRead)
            {
                target.MonitorDevicePath = Text(name.monitorDevicePath);
                target.MonitorFriendlyDeviceName = Text(name.monitorFriendlyDeviceName);
            }
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

} // namespace

void UseWin32DisplaySources()
{
    // Replaces whatever functions the hooks held before.
    PlatformDisplaySources.EnumerateAdapters = EnumerateAdapters;
    PlatformDisplaySources.EnumerateDisplayMonitors = EnumerateDisplayMonitors;
    PlatformDisplaySources.QueryDisplayTargets = QueryDisplayTargets;
}

} // namespace kelvora
