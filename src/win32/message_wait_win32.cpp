#include "win32/message_wait_win32.h"

#include <versionhelpers.h>

namespace kelvora
{
namespace
{

DWORD SystemWaitForInput(DWORD wakeMask)
{
    return ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, wakeMask, MWMO_INPUTAVAILABLE);
}

BOOL SystemWaitMessage()
{
    return ::WaitMessage();
}

// Reliable for Windows 8 without a manifest entry for it; only 8.1 and later need one
// (Version Helper functions, Remarks).
bool SystemKnowsPointerInput()
{
    static const bool knows = ::IsWindows8OrGreater() != FALSE;
    return knows;
}

// Headers for Windows 8 and later put QS_TOUCH and QS_POINTER into QS_INPUT, and so into
// QS_ALLINPUT. Windows 7 does not know them and fails the whole wait, at once, every time.
DWORD WakeMask()
{
    if (MessageWait.KnowsPointerInput())
        return QS_ALLINPUT;
    return QS_ALLINPUT & ~DWORD{QS_TOUCH | QS_POINTER};
}

} // namespace

MessageWaitFunctions MessageWait{SystemWaitForInput, SystemWaitMessage, SystemKnowsPointerInput};

// The notification area sends the tray icon's callback from its own process, and other programs
// send close requests and control changes. GetMessageW handles such a message inside its wait
// and goes on waiting for a posted one, so whatever the message changed would sit unseen. This
// wait also returns for sent messages (QS_ALLINPUT includes QS_SENDMESSAGE); PeekMessageW then
// handles them, and `done` is asked after every round, whichever way the message came.
bool NextPostedMessage(MSG& message, const std::function<bool()>& done)
{
    while (!done())
    {
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            return true;
        if (done())
            break;
        // Returns at once for input that came after the look above, even if that look saw it.
        // A wait that fails would return at once every time and the loop would spin; WaitMessage
        // blocks until a message comes that the look above has not seen.
        if (MessageWait.WaitForInput(WakeMask()) == WAIT_FAILED)
            MessageWait.WaitMessage();
    }
    return false;
}

} // namespace kelvora
