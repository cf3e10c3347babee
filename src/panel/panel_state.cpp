/*
 * Defines the panel's shared state and a monotonic millisecond clock. ClockMilliseconds returns
 * the test override when one is set, else the steady time since ClockStart.
 */
#include "panel/panel_state.h"

#include <chrono>
#include <utility>

namespace kelvora
{

std::int64_t SelectedMonitorNumber = 0;
bool CustomColorMode = false;
std::int64_t LastRefreshMonitor = 0;
std::int64_t LastRefreshTime = 0;

namespace
{

// Set at static initialization, so readings count from program start until StartMillisecondClock
// resets the origin.
std::chrono::steady_clock::time_point ClockStart = std::chrono::steady_clock::now();
std::function<std::int64_t()> ClockOverride;

} // namespace

void StartMillisecondClock()
{
    ClockStart = std::chrono::steady_clock::now();
}

std::int64_t ClockMilliseconds()
{
    if (ClockOverride)
        return ClockOverride();
    const auto elapsed = std::chrono::steady_clock::now() - ClockStart;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void SetClockForTesting(std::function<std::int64_t()> clock)
{
    ClockOverride = std::move(clock);
}

} // namespace kelvora
