#include "profiles/apply_profile.h"

#include "display/sync.h"

namespace kelvora
{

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

} // namespace kelvora
