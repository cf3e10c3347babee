#pragma once

#include "model/monitor_controls.h"

#include <functional>

namespace kelvora
{

// The one operation that talks to monitors: for every connected physical monitor, finds or
// creates its record, writes what PendingSet asks for, optionally has the monitor store its
// settings, reads back what PendingGet asks for, and clears the pending bits.
void SyncMonitorControls(MonitorControlsList& list, bool saveToMonitor);

// Waits after a factory reset before anything further goes to a monitor. Sleeps by default;
// tests replace it.
extern std::function<void(int milliseconds)> PauseAfterFactoryReset;

} // namespace kelvora
