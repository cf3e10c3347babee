#pragma once

namespace kelvora
{

// Creates the process-wide state, runs start-up and the event loop, and shuts down. A second
// instance returns right after its command-line actions.
void RunApplication();

} // namespace kelvora
