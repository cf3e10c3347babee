#include "app/placement_win32.h"

#include "app/placement.h"
#include "display/monitor_api.h"

#include <optional>

namespace kelvora
{
namespace
{

constexpr DWORD ExtendedFrameBounds = 9; // DWMWA_EXTENDED_FRAME_BOUNDS

ScreenRect FromRect(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

std::optional<ScreenRect> VisibleFrame(HWND window)
{
    if (!MonitorApi.DwmGetWindowAttribute)
        return std::nullopt;
    RECT frame{};
    if (FAILED(
            MonitorApi.DwmGetWindowAttribute(window, ExtendedFrameBounds, &frame, sizeof(frame))))
        return std::nullopt;
    return FromRect(frame);
}

} // namespace

bool KeepWindowInWorkArea(HWND window, const POINT* point, HMONITOR monitor)
{
    if (!window)
        window = ::GetForegroundWindow();
    if (!window)
        return false;
    RECT rect{};
    if (!::GetWindowRect(window, &rect))
        return false;
    if (!monitor && point)
        monitor = ::MonitorFromPoint(*point, MONITOR_DEFAULTTONULL);
    if (!monitor)
        monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !::GetMonitorInfoW(monitor, &info))
        return false;

    const auto position =
        PositionInWorkArea(FromRect(rect), FromRect(info.rcWork), VisibleFrame(window));
    if (!position)
        return true;
    return ::SetWindowPos(window, nullptr, position->X, position->Y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

void ShowPanelTopmostAt(HWND window, int x, int y)
{
    ::SetWindowPos(window, HWND_TOPMOST, x, y, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE);
    ::SetForegroundWindow(window);
}

void ShowPanelBottomRight(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    ShowPanelTopmostAt(window, info.rcWork.right - (rect.right - rect.left),
                       info.rcWork.bottom - (rect.bottom - rect.top));
}

} // namespace kelvora
