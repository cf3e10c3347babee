/*
 * Defines the program's single record list and a lookup that tries the device path, then the
 * device name, then the number, scanning the whole list for each key before falling back to the
 * next.
 */
#include "model/monitor_controls.h"

#include <algorithm>

namespace kelvora
{

MonitorControlsList MonitorSettings;

MonitorControls* FindMonitorControls(MonitorControlsList& list, std::int64_t number,
                                     std::u16string_view devicePath, std::u16string_view device)
{
    // Returns the address of the first element the predicate accepts, or null when none does.
    auto first = [&list](auto matches) -> MonitorControls* {
        auto found = std::find_if(list.begin(), list.end(), matches);
        return found == list.end() ? nullptr : &*found;
    };
    if (!devicePath.empty())
    {
        if (auto* record =
                first([&](const MonitorControls& r) { return r.DevicePath == devicePath; }))
            return record;
    }
    if (!device.empty())
    {
        if (auto* record = first([&](const MonitorControls& r) { return r.Device == device; }))
            return record;
    }
    if (number > 0)
        return first([&](const MonitorControls& r) { return r.Number == number; });
    return nullptr;
}

} // namespace kelvora
