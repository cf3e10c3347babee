#include "win32/message_wait_win32.h"

namespace kelvora
{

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
        ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return false;
}

} // namespace kelvora
