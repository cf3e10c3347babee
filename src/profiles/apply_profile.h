#pragma once

#include "model/monitor_controls.h"

#include <string>

namespace kelvora
{

// Writes every stored value of a freshly loaded profile to the connected monitors in one
// synchronisation pass. A profile never factory-resets a monitor: a "Reset" saved in the file
// is dropped first.
void ApplyLoadedProfile(MonitorControlsList& list, bool saveToMonitor);

// Saves the list as the profile at path, as SaveProfile does, unless the list holds no setting
// of any connected monitor (none was found, or none answered a read) and a file of that name
// exists: that file is then kept as it is. A save while the monitors sleep, or in a session
// that shows none, would otherwise replace a good profile with nothing. The list is not changed.
bool SaveMonitorProfile(MonitorControlsList& list, const std::u16string& path);

} // namespace kelvora
