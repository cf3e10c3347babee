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

// DWMWA_EXTENDED_FRAME_BOUNDS is in physical pixels ("Unlike the Window Rect, the DWM Extended
// Frame Bounds are not adjusted for DPI", DwmGetWindowAttribute, Remarks), while GetWindowRect
// answers this system-aware process in pixels of the system DPI. On a monitor scaled otherwise
// than the system the two differ by the monitor's factor, so the frame is first brought into the
// window's coordinates (PhysicalToLogicalPointForPerMonitorDPI, Windows 8.1 and later:
// learn.microsoft.com/windows/win32/api/winuser/nf-winuser-physicaltologicalpointforpermonitordpi).
// A thick frame is SM_CXSIZEFRAME (SM_CYSIZEFRAME) + SM_CXPADDEDBORDER wide in the window's
// pixels; an invisible border wider than that, or negative, is a frame wrongly converted.
std::optional<ScreenRect> VisibleFrame(HWND window, const ScreenRect& rect)
{
    if (!MonitorApi.DwmGetWindowAttribute)
        return std::nullopt;
    RECT frame{};
    if (FAILED(
            MonitorApi.DwmGetWindowAttribute(window, ExtendedFrameBounds, &frame, sizeof(frame))))
        return std::nullopt;
    PhysicalToLogical toLogical;
    if (const auto convert = MonitorApi.PhysicalToLogicalPointForPerMonitorDPI)
    {
        toLogical = [window, convert](ScreenPoint physical) -> std::optional<ScreenPoint> {
            POINT point{physical.X, physical.Y};
            if (!convert(window, &point))
                return std::nullopt;
            return ScreenPoint{point.x, point.y};
        };
    }
    const int padding = ::GetSystemMetrics(SM_CXPADDEDBORDER);
    const FrameLimits limits{::GetSystemMetrics(SM_CXSIZEFRAME) + padding,
                             ::GetSystemMetrics(SM_CYSIZEFRAME) + padding};
    return VisibleFrameOf(rect, FromRect(frame), toLogical, limits);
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

    const ScreenRect windowRect = FromRect(rect);
    const auto position =
        PositionInWorkArea(windowRect, FromRect(info.rcWork), VisibleFrame(window, windowRect));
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
