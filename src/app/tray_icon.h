#pragma once

// Keeping the tray icon in the notification area, whatever the notification area answers.

namespace kelvora
{

// What keeping the icon asks of the system; tests pass a fake.
class TrayIconPlatform
{
  public:
    virtual ~TrayIconPlatform() = default;
    virtual bool AddIcon() = 0;         // false when refused or not answered in time
    virtual void RemoveIcon() = 0;      // also when no icon is there
    virtual void StartRetryTimer() = 0; // a call of Retry every TrayIconKeeper::RetryMilliseconds
    virtual void StopRetryTimer() = 0;
};

// At log-on the notification area may not take the icon yet, or not answer in time, and no
// "TaskbarCreated" follows once the taskbar exists; so an add that fails is tried again on a
// timer, which runs only while the icon is missing. An add that was not answered in time may
// still have added the icon, so every add counts as a possible icon to remove.
class TrayIconKeeper
{
  public:
    static constexpr int RetryMilliseconds = 2000;
    static constexpr int MostRetries = 60; // two minutes

    explicit TrayIconKeeper(TrayIconPlatform& platform) : platform_(platform) {}

    // At start-up and when the taskbar is created again: the icon anew, retried when refused.
    void Add();
    // A tick of the retry timer; nothing once the icon is there or the retries are spent.
    void Retry();
    // At shutdown: no icon and no timer left behind.
    void Remove();

  private:
    void Attempt();
    void StopRetrying();

    TrayIconPlatform& platform_;
    bool mayBeShown_ = false;
    bool retrying_ = false;
    int retriesLeft_ = 0;
};

} // namespace kelvora
