#include "app/tray_icon_win32.h"

#include "app/icon_file.h"
#include "app/tray_icon.h"

#include <shellapi.h>

namespace kelvora
{
namespace
{

constexpr int IconPixels = 32;
constexpr int IconBits = 32;
constexpr DWORD IconFormatVersion = 0x00030000; // the version CreateIconFromResourceEx expects
constexpr UINT TrayIconId = 0;

NOTIFYICONDATAW IconData(HWND owner)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = TrayIconId;
    return data;
}

// Shell_NotifyIconW answers only TRUE or FALSE, and "TaskbarCreated" is broadcast only when the
// taskbar is created ("Taskbar Creation Notification", Notifications and the Notification Area),
// so an add refused once the taskbar exists gets no later signal: the keeper retries on a timer.
class NotificationArea final : public TrayIconPlatform
{
  public:
    HWND Owner = nullptr;

    bool AddIcon() override
    {
        NOTIFYICONDATAW data = IconData(Owner);
        data.uFlags = NIF_MESSAGE | NIF_ICON;
        data.uCallbackMessage = TrayCallbackMessage;
        data.hIcon = TrayIconPicture.get();
        return ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    }
    void RemoveIcon() override
    {
        NOTIFYICONDATAW data = IconData(Owner);
        ::Shell_NotifyIconW(NIM_DELETE, &data);
    }
    void StartRetryTimer() override
    {
        ::SetTimer(Owner, TrayIconRetryTimer, TrayIconKeeper::RetryMilliseconds, nullptr);
    }
    void StopRetryTimer() override { ::KillTimer(Owner, TrayIconRetryTimer); }
};

NotificationArea TrayArea;
TrayIconKeeper TrayIcon{TrayArea};

} // namespace

unique_icon TrayIconPicture;

void DecodeTrayIconPicture()
{
    const auto image = FindIconImage(TrayIconFile(), IconPixels, IconBits);
    if (!image)
        return;
    // The function takes a non-const pointer but only reads the image.
    TrayIconPicture.reset(::CreateIconFromResourceEx(
        const_cast<BYTE*>(image->data()), static_cast<DWORD>(image->size()), TRUE,
        IconFormatVersion, IconPixels, IconPixels, LR_DEFAULTCOLOR));
}

void AddTrayIcon(HWND owner)
{
    RemoveTrayIcon();
    if (!TrayIconPicture)
        return;
    TrayArea.Owner = owner;
    TrayIcon.Add();
}

void RetryTrayIcon()
{
    TrayIcon.Retry();
}

void RemoveTrayIcon()
{
    TrayIcon.Remove();
}

} // namespace kelvora
