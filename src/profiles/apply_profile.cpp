#include "profiles/apply_profile.h"

#include "display/discovery.h"
#include "display/sync.h"
#include "profiles/profile_file.h"
#include "profiles/profiles_platform.h"

#include <algorithm>
#include <array>

namespace kelvora
{
namespace
{

// A failed read leaves -1 in each of these; anything else came from the monitor or the user.
constexpr std::array<std::int64_t MonitorControls::*, 8> ReadSettings{
    &MonitorControls::Temperature, &MonitorControls::Red,        &MonitorControls::Green,
    &MonitorControls::Blue,        &MonitorControls::Brightness, &MonitorControls::Contrast,
    &MonitorControls::Volume,      &MonitorControls::Input,
};

bool HoldsSettingOfConnectedMonitor(MonitorControlsList& list)
{
    return std::any_of(
        PhysicalMonitors.begin(), PhysicalMonitors.end(), [&list](const PhysicalMonitor& monitor) {
            // Found as the synchronisation pass finds it.
            const MonitorControls* record =
                FindMonitorControls(list, 0, monitor.DevicePath, monitor.Device);
            return record && std::any_of(ReadSettings.begin(), ReadSettings.end(),
                                         [record](auto field) { return record->*field != -1; });
        });
}

} // namespace

void ApplyLoadedProfile(MonitorControlsList& list, bool saveToMonitor)
{
    // A reset would wipe the very settings the profile is applied for.
    for (MonitorControls& record : list)
    {
        record.Reset = 0;
        record.PendingSet = FlagAll;
    }
    SyncMonitorControls(list, saveToMonitor);
}

bool SaveMonitorProfile(MonitorControlsList& list, const std::u16string& path)
{
    if (!HoldsSettingOfConnectedMonitor(list) &&
        platform::KindOfPath(path) != platform::PathKind::Nothing)
        return false;
    return SaveProfile(list, path);
}

} // namespace kelvora
