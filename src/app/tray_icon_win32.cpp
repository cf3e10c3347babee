#include "app/tray_icon_win32.h"

#include "app/icon_file.h"

#include <shellapi.h>

namespace kelvora
{
namespace
{

constexpr int IconPixels = 32;
constexpr int IconBits = 32;
constexpr DWORD IconFormatVersion = 0x00030000; // the version CreateIconFromResourceEx expects
constexpr UINT TrayIconId = 0;

HWND TrayIconOwner = nullptr; // set while the icon is added

NOTIFYICONDATAW IconData(HWND owner)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = TrayIconId;
    return data;
}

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
    NOTIFYICONDATAW data = IconData(owner);
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = TrayIconPicture.get();
    if (::Shell_NotifyIconW(NIM_ADD, &data))
        TrayIconOwner = owner;
}

void RemoveTrayIcon()
{
    if (!TrayIconOwner)
        return;
    NOTIFYICONDATAW data = IconData(TrayIconOwner);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    TrayIconOwner = nullptr;
}

} // namespace kelvora
