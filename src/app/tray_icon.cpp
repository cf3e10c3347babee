#include "app/tray_icon.h"

namespace kelvora
{

void TrayIconKeeper::Add()
{
    retriesLeft_ = MostRetries;
    Attempt();
}

void TrayIconKeeper::Retry()
{
    // A tick already queued when the timer stopped still arrives.
    if (!retrying_)
        return;
    --retriesLeft_;
    Attempt();
}

void TrayIconKeeper::Remove()
{
    StopRetrying();
    if (mayBeShown_)
        platform_.RemoveIcon();
    mayBeShown_ = false;
}

// An earlier add that was not answered in time may have added the icon after all; adding it
// again would then fail for the identifier in use, so it goes first.
void TrayIconKeeper::Attempt()
{
    if (mayBeShown_)
        platform_.RemoveIcon();
    mayBeShown_ = true;
    if (platform_.AddIcon() || retriesLeft_ <= 0)
    {
        StopRetrying();
        return;
    }
    if (!retrying_)
    {
        platform_.StartRetryTimer();
        retrying_ = true;
    }
}

void TrayIconKeeper::StopRetrying()
{
    if (retrying_)
        platform_.StopRetryTimer();
    retrying_ = false;
}

} // namespace kelvora
