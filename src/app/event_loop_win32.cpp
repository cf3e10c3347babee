#include "app/event_loop_win32.h"

#include "app/app_state.h"
#include "app/placement_win32.h"
#include "app/tray_icon_win32.h"
#include "panel/control_handlers.h"
#include "panel/menu_commands.h"
#include "panel/panel_layout.h"
#include "panel/panel_refresh.h"
#include "panel/panel_state.h"
#include "panel/panel_window_win32.h"
#include "win32/message_wait_win32.h"

#include <dbt.h>

#include <cstdint>
#include <deque>

namespace kelvora
{

UINT TaskbarCreatedMessage = 0;

namespace
{

constexpr int HotKeyOffsetX = 20; // the panel's top-left corner from the cursor
constexpr int HotKeyOffsetY = 60;

enum class EventKind
{
    ControlChanged, // Value: the control's number
    MenuItemChosen, // Value: the item's identifier
    TrayIcon,       // Value: the mouse message
    Deactivated,
    CloseRequested,
    HotKey, // Value: the hot key's identifier
};

struct PanelEvent
{
    EventKind Kind;
    std::int64_t Value = 0;
};

std::deque<PanelEvent> PendingEvents;

void Queue(EventKind kind, std::int64_t value = 0)
{
    PendingEvents.push_back({kind, value});
}

void QueuePanelEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        // Menu items come without a window; controls name themselves in lParam.
        if (lParam == 0)
        {
            if (HIWORD(wParam) == 0)
                Queue(EventKind::MenuItemChosen, LOWORD(wParam));
        }
        else if (const auto control = ControlOfWindow(reinterpret_cast<HWND>(lParam)))
        {
            const ControlKind kind = SpecOf(*control).Kind;
            if ((kind == ControlKind::Selector && HIWORD(wParam) == CBN_SELCHANGE) ||
                (kind == ControlKind::Button && HIWORD(wParam) == BN_CLICKED))
                Queue(EventKind::ControlChanged, static_cast<std::int64_t>(*control));
        }
        break;
    case WM_HSCROLL:
        if (const auto control = ControlOfWindow(reinterpret_cast<HWND>(lParam));
            control && SpecOf(*control).Kind == ControlKind::Slider)
            Queue(EventKind::ControlChanged, static_cast<std::int64_t>(*control));
        break;
    case TrayCallbackMessage:
        switch (LOWORD(lParam))
        {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            Queue(EventKind::TrayIcon, LOWORD(lParam));
            break;
        default:
            break;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            Queue(EventKind::Deactivated);
        break;
    case WM_CLOSE:
        Queue(EventKind::CloseRequested);
        break;
    case WM_HOTKEY:
        Queue(EventKind::HotKey, static_cast<std::int64_t>(wParam));
        break;
    default:
        break;
    }
}

bool IsPanelOrControl(HWND window)
{
    HWND panel = PanelWindow.get();
    return window && (window == panel || ::IsChild(panel, window));
}

// Tab and Shift+Tab move among the tab stops in creation order. Done here rather than by the
// dialog manager, which would also turn Escape and Enter into WM_COMMAND 2 and 1 — the
// identifiers of "Quit" and "Browse Storage".
bool MoveFocusOnTab(const MSG& message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB ||
        !IsPanelOrControl(message.hwnd))
        return false;
    HWND focus = ::GetFocus();
    if (!IsPanelOrControl(focus) || focus == PanelWindow.get())
        focus = nullptr;
    const bool backwards = ::GetKeyState(VK_SHIFT) < 0;
    if (HWND next = ::GetNextDlgTabItem(PanelWindow.get(), focus, backwards ? TRUE : FALSE))
    {
        ::SetFocus(next);
        // Windows hides focus rectangles until the keyboard is used, and only the dialog
        // manager would clear that state on Tab (WM_CHANGEUISTATE, UIS_CLEAR).
        ::SendMessageW(PanelWindow.get(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS),
                       0);
    }
    return true;
}

// Blocks until an event is queued. False when the loop is to end meanwhile.
bool WaitForEvent()
{
    MSG message{};
    while (NextPostedMessage(message, [] { return !PendingEvents.empty() || QuitRequested == 1; }))
    {
        if (message.message == WM_QUIT)
            return false;
        if (!MoveFocusOnTab(message))
        {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return !PendingEvents.empty();
}

// Windows lets a process take the foreground only while it has the right to: the hot key and
// the notification area's callback give it (the process received the last input event, or the
// shell allowed it), and the user's next input to another process, such as the release of the
// tray button or of Win+F3, takes it away (SetForegroundWindow, Remarks). A refresh reads the
// monitors for up to seconds, so the hidden panel takes the foreground before it; shown later,
// it is then already active and hides again on deactivation.
void TakeForeground()
{
    ::SetForegroundWindow(PanelWindow.get());
}

void ShowPanelAtCursor(PanelView& view)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    TakeForeground();
    RefreshPanel(view, 1);
    ShowPanelTopmostAt(PanelWindow.get(), cursor.x - HotKeyOffsetX, cursor.y - HotKeyOffsetY);
}

void Dispatch(PanelView& view, const PanelEvent& event)
{
    HWND panel = PanelWindow.get();
    switch (event.Kind)
    {
    case EventKind::ControlChanged:
        HandleControlChange(view, static_cast<Control>(event.Value));
        break;
    case EventKind::MenuItemChosen:
        HandleMenuItem(view, event.Value);
        break;
    case EventKind::TrayIcon:
        // A double-click's first press already showed the panel.
        if (event.Value != WM_LBUTTONDOWN && event.Value != WM_RBUTTONDOWN)
            break;
        if (!::IsWindowVisible(panel))
        {
            TakeForeground();
            RefreshPanel(view, 0);
            ShowPanelBottomRight(panel);
        }
        else if (::GetForegroundWindow() != panel)
        {
            // Windows may refuse the panel the foreground (another program holds the foreground
            // lock, a menu elsewhere is open); it is then shown but never active, so no
            // deactivation ever hides it. This press carries the shell's right to the
            // foreground: with it the panel becomes active, and a click elsewhere hides it.
            TakeForeground();
        }
        break;
    case EventKind::Deactivated:
    case EventKind::CloseRequested:
        ::ShowWindow(panel, SW_HIDE);
        break;
    case EventKind::HotKey:
        if (event.Value == HotKeyId)
            ShowPanelAtCursor(view);
        break;
    }
}

// The same boundary as the window procedures': a command that fails with an exception, such
// as running out of memory, ends that command, never the program in the notification area.
void DispatchWithinBoundary(PanelView& view, const PanelEvent& event) noexcept
{
    try
    {
        Dispatch(view, event);
    }
    catch (...)
    {
    }
}

} // namespace

void StartQueueingPanelEvents()
{
    SetPanelMessageSink(QueuePanelEvent);
}

std::optional<LRESULT> PanelWindowCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (TaskbarCreatedMessage != 0 && message == TaskbarCreatedMessage)
    {
        AddTrayIcon(window);
        return std::nullopt;
    }
    switch (message)
    {
    case WM_QUERYENDSESSION:
        QuitRequested = 1;
        return TRUE;
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVNODES_CHANGED)
        {
            FillMonitorSelector(PanelWindowView());
            RefreshPanel(PanelWindowView(), 1);
        }
        return std::nullopt;
    case WM_TIMER:
        // Runs only while the tray icon is missing; handled here, it never becomes an event.
        if (wParam == TrayIconRetryTimer)
        {
            RetryTrayIcon();
            return 0;
        }
        return std::nullopt;
    case WM_CTLCOLORSTATIC:
        if (const auto control = ControlOfWindow(reinterpret_cast<HWND>(lParam));
            control && SpecOf(*control).Kind == ControlKind::Slider)
            return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void RunEventLoop()
{
    PanelView& view = PanelWindowView();
    SelectedMonitorNumber = SelectorMonitorNumber(view);
    while (WaitForEvent())
    {
        const PanelEvent event = PendingEvents.front();
        PendingEvents.pop_front();
        DispatchWithinBoundary(view, event);
        if (QuitRequested == 1)
            return;
    }
}

} // namespace kelvora
