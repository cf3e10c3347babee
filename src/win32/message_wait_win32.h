#pragma once

#include <windows.h>

#include <functional>

namespace kelvora
{

// Takes the next posted message into `message`; false, with nothing taken, once `done` holds.
// Messages sent from other threads and processes are handled meanwhile, and `done` is asked
// again after them.
bool NextPostedMessage(MSG& message, const std::function<bool()>& done);

// The system functions the wait uses; tests put fakes in their place.
struct MessageWaitFunctions
{
    // MsgWaitForMultipleObjectsEx on no handles, without time-out, MWMO_INPUTAVAILABLE.
    DWORD (*WaitForInput)(DWORD wakeMask);
    BOOL (*WaitMessage)();
    bool (*KnowsPointerInput)(); // Windows 8 and later: QS_TOUCH and QS_POINTER
};

extern MessageWaitFunctions MessageWait;

} // namespace kelvora
