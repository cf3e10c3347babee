#pragma once

#include <cstdint>

namespace kelvora
{

// 1 ends the event loop after the event being handled: the Quit item, or the end of the log-on.
extern std::int64_t QuitRequested;

} // namespace kelvora
