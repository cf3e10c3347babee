#pragma once

#include "model/monitor_controls.h"

namespace kelvora
{

// Writes every stored value of a freshly loaded profile to the connected monitors in one
// synchronisation pass. A profile never factory-resets a monitor: a "Reset" saved in the file
// is dropped first.
void ApplyLoadedProfile(MonitorControlsList& list, bool saveToMonitor);

} // namespace kelvora
