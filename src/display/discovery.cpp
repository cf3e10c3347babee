#include "display/discovery.h"

namespace kelvora
{

std::vector<DisplayDevice> DisplayDevices;
std::vector<DisplayMonitor> DisplayMonitors;
std::vector<PhysicalMonitor> PhysicalMonitors;

void ReleasePhysicalMonitors()
{
    for (const auto& monitor : PhysicalMonitors)
    {
        if (monitor.Handle && MonitorApi.DestroyPhysicalMonitor)
            MonitorApi.DestroyPhysicalMonitor(monitor.Handle);
    }
    PhysicalMonitors.clear();
}

void DiscoverMonitors()
{
    ReleasePhysicalMonitors();
}

} // namespace kelvora
