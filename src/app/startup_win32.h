#pragma once

#include <windows.h>

namespace kelvora
{

// Creates the process-wide state, runs start-up and the event loop, and shuts down.
void RunApplication(HINSTANCE instance);

} // namespace kelvora
