#pragma once

#include <windows.h>

#include <functional>

namespace kelvora
{

// Takes the next posted message into `message`; false, with nothing taken, once `done` holds.
// Messages sent from other threads and processes are handled meanwhile, and `done` is asked
// again after them.
bool NextPostedMessage(MSG& message, const std::function<bool()>& done);

} // namespace kelvora
