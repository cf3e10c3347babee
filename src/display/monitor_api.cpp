/*
 * Defines the shared entry-point table and display-source hooks, both empty at start.
 */
#include "display/monitor_api.h"
#include "display/display_sources.h"

namespace kelvora
{

MonitorApiTable MonitorApi;
DisplaySources PlatformDisplaySources;

} // namespace kelvora
