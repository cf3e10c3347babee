#pragma once

namespace kelvora
{

// Fills PlatformDisplaySources from the real display enumeration. The display-configuration
// queries go through MonitorApi, so load its entry points first; a missing one makes the
// friendly-name query fail.
void UseWin32DisplaySources();

} // namespace kelvora
