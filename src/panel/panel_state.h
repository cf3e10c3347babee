#pragma once

#include <cstdint>
#include <functional>

namespace kelvora
{

// The monitor the handlers act on: the Number of the monitor the panel shows once the user has
// picked one (a rebuild or refresh that shows another record moves it along), 0 when nothing was
// selected (then every monitor is targeted).
extern std::int64_t SelectedMonitorNumber;

// On while the selected monitor uses custom gains: the panel is expanded and the gains enabled.
extern bool CustomColorMode;

// Monitor number and clock reading of the last refresh that was not skipped; 0 until then.
extern std::int64_t LastRefreshMonitor;
extern std::int64_t LastRefreshTime;

// A monotonic millisecond clock that reads 0 at StartMillisecondClock.
void StartMillisecondClock();
std::int64_t ClockMilliseconds();

// Replaces the clock (an empty function restores the steady clock).
void SetClockForTesting(std::function<std::int64_t()> clock);

} // namespace kelvora
