/*
 * Drives the panel window and the desktop from a test, both by sending window messages and by
 * feeding real keyboard and mouse input through SendInput. Message helpers go through SendAndWait,
 * so a hung window costs a timeout and yields -1 instead of blocking the test. Synthetic input
 * first moves the cursor and waits until it has arrived, so presses land on the intended point.
 * Window lookups enumerate top-level windows by process, child windows by class, and the tray's
 * icon windows by class name. RAII types (HeldKey, HeldMouseButton, HelperWindow) release keys,
 * buttons and windows on destruction, even when a test stops early.
 */
#include "gui_driver.h"

#include <commctrl.h>
#include <dbt.h>

#include <cmath>
#include <iterator>

namespace kelvora::e2e
{

namespace
{

int ScreenDpi(bool vertical)
{
    HDC screen = ::GetDC(nullptr);
    // Falls back to 96, the unscaled DPI, when no screen DC is available.
    const int dpi = screen ? ::GetDeviceCaps(screen, vertical ? LOGPIXELSY : LOGPIXELSX) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi;
}

// Navigation keys and the Windows keys need KEYEVENTF_EXTENDEDKEY; without it, the scan code would
// be read as the numeric-keypad key.
bool IsExtendedKey(WORD key)
{
    switch (key)
    {
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

INPUT KeyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    // Sends both the virtual key and its scan code, so a receiver reading either one sees the same
    // key.
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

void SendKey(WORD key, bool up)
{
    INPUT input = KeyInput(key, up);
    ::SendInput(1, &input, sizeof(input));
}

DWORD ButtonFlag(MouseButton button, bool up)
{
    switch (button)
    {
    case MouseButton::Right:
        return up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN;
    case MouseButton::Middle:
        return up ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_MIDDLEDOWN;
    case MouseButton::Left:
        break;
    }
    return up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
}

INPUT MouseInput(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

// The cursor at the point, with the move in the input stream ahead of what follows, so that
// the press lands where the move put it.
bool MoveCursorTo(POINT point)
{
    if (!::SetCursorPos(point.x, point.y))
        return false;
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT move = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    // Absolute moves use 0..65535 across the primary screen, so a pixel is scaled by
    // 65535/(size-1) and rounded by adding half the size. With width 1920, x 960 gives
    // (62913600+960)/1919 = 32785, and x 1919 gives exactly 65535.
    move.mi.dx = static_cast<LONG>((point.x * 65535LL + width / 2) / (width - 1));
    move.mi.dy = static_cast<LONG>((point.y * 65535LL + height / 2) / (height - 1));
    ::SendInput(1, &move, sizeof(move));
    // SetCursorPos alone would not order the move in the input stream, hence the extra SendInput
    // move; this waits until the cursor really reports the point.
    return WaitUntil([&] {
        POINT now{};
        return ::GetCursorPos(&now) && now.x == point.x && now.y == point.y;
    });
}

} // namespace

LRESULT SendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    DWORD timeoutMilliseconds)
{
    DWORD_PTR answer = 0;
    // Returns -1 when the window does not answer within the timeout or the call fails, so callers
    // cannot tell a timeout from an answer of -1.
    if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMilliseconds,
                               &answer))
        return -1;
    return static_cast<LRESULT>(answer);
}

int UnitsToPixels(int units, bool vertical)
{
    // Scales 96-DPI units to screen pixels: 100 units at 144 DPI gives 150 pixels.
    return static_cast<int>(std::lround(units * ScreenDpi(vertical) / 96.0));
}

DWORD PanelDriver::ProcessId() const
{
    DWORD id = 0;
    ::GetWindowThreadProcessId(panel_, &id);
    return id;
}

// Posted rather than sent, so the test does not wait for the handler; lParam carries the modifiers
// in its low word and the key in its high word, as WM_HOTKEY does.
void PanelDriver::PostHotKey(WPARAM id) const
{
    ::PostMessageW(panel_, WM_HOTKEY, id, MAKELPARAM(MOD_WIN, VK_F3));
}

void PanelDriver::SendClose() const
{
    SendAndWait(panel_, WM_CLOSE, 0, 0);
}

void PanelDriver::SendDeviceChange(WPARAM event) const
{
    SendAndWait(panel_, WM_DEVICECHANGE, event, 0);
}

void PanelDriver::SendTaskbarCreated() const
{
    SendAndWait(panel_, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

// SendNotifyMessageW returns at once for a window on another thread; the mouse message travels in
// lParam, as a tray callback carries it.
void PanelDriver::SendTrayCallback(UINT mouseMessage) const
{
    ::SendNotifyMessageW(panel_, TrayCallbackMessage, 0, static_cast<LPARAM>(mouseMessage));
}

LRESULT PanelDriver::QueryEndSession() const
{
    return SendAndWait(panel_, WM_QUERYENDSESSION, 0, 0);
}

void PanelDriver::MoveSlider(int slider, int position) const
{
    HWND bar = Control(slider);
    // TBM_SETPOS moves the thumb without notifying the parent, so the WM_HSCROLL that a drag would
    // produce is sent afterwards with the position in the high word.
    SendAndWait(bar, TBM_SETPOS, TRUE, position);
    SendAndWait(panel_, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                reinterpret_cast<LPARAM>(bar));
}

void PanelDriver::ChooseItem(int selector, int index) const
{
    HWND box = Control(selector);
    // CB_SETCURSEL does not raise CBN_SELCHANGE, so the notification is sent by hand, naming the
    // control as 100 + selector.
    SendAndWait(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendAndWait(panel_, WM_COMMAND, MAKEWPARAM(100 + selector, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(box));
}

void PanelDriver::ChooseMenuItem(WPARAM id) const
{
    ::PostMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

bool PanelDriver::ClickControl(int control) const
{
    return ClickAt(CentreOf(Control(control)));
}

RECT PanelDriver::Rect() const
{
    RECT rect{};
    ::GetWindowRect(panel_, &rect);
    return rect;
}

bool PanelDriver::Topmost() const
{
    return (::GetWindowLongPtrW(panel_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

HWND PanelDriver::Focus() const
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(panel_, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

int PanelDriver::InnerHeightUnits() const
{
    // AdjustWindowRectEx on an empty rect yields just the frame size for the panel's styles;
    // subtracting it leaves the client height, which is then converted back to 96-DPI units.
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(panel_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(panel_, GWL_EXSTYLE)));
    const RECT rect = Rect();
    const int pixels = (rect.bottom - rect.top) - (frame.bottom - frame.top);
    return static_cast<int>(std::lround(pixels * 96.0 / ScreenDpi(true)));
}

int PanelDriver::SliderPosition(int slider) const
{
    return static_cast<int>(SendAndWait(Control(slider), TBM_GETPOS, 0, 0));
}

int PanelDriver::SelectedIndex(int selector) const
{
    return static_cast<int>(SendAndWait(Control(selector), CB_GETCURSEL, 0, 0));
}

int PanelDriver::ItemCount(int selector) const
{
    return static_cast<int>(SendAndWait(Control(selector), CB_GETCOUNT, 0, 0));
}

std::wstring PanelDriver::ItemText(int selector, int index) const
{
    HWND box = Control(selector);
    // Negative means a bad index or no answer, so an empty string is returned; the buffer gets one
    // extra character for the terminator, which is then cut off.
    const LRESULT length = SendAndWait(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendAndWait(box, CB_GETLBTEXT, static_cast<WPARAM>(index),
                reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::wstring PanelDriver::Text(int control) const
{
    return WindowText(Control(control));
}

HelperWindow::HelperWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // Every HelperWindow shares this class; its procedure is DefWindowProcW, so the window has no
    // behaviour of its own and only serves as a foreground target.
    windowClass.lpszClassName = L"KelvoraE2EHelper";
    ::RegisterClassW(&windowClass); // fails harmlessly when already registered
    window_ = ::CreateWindowExW(0, L"KelvoraE2EHelper", L"e2e helper", WS_OVERLAPPEDWINDOW, 10, 10,
                                200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ::ShowWindow(window_, SW_SHOWNORMAL);
}

HelperWindow::~HelperWindow()
{
    if (window_)
        ::DestroyWindow(window_);
}

bool HelperWindow::Activate() const
{
    return ::SetForegroundWindow(window_) != FALSE;
}

HeldKey::HeldKey(WORD key) : key_(key)
{
    // Pressed on construction and released in the destructor, so the key is let go even when an
    // assertion ends the test early.
    SendKey(key_, false);
}

HeldKey::~HeldKey()
{
    SendKey(key_, true);
}

bool PanelDriver::TabTo(int control) const
{
    HWND target = Control(control);
    // Presses Tab at most 30 times, and gives up as soon as one press fails to move the focus, for
    // instance when focus cycles without reaching the target.
    for (int press = 0; press < 30 && Focus() != target; ++press)
    {
        const HWND before = Focus();
        PressKey(VK_TAB);
        if (!WaitUntil([&] { return Focus() != before; }))
            return false;
    }
    return Focus() == target;
}

POINT CentreOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool MoveMouse(POINT point)
{
    return MoveCursorTo(point);
}

bool TurnWheelAt(POINT point, int notches)
{
    if (!MoveCursorTo(point))
        return false;
    INPUT input = MouseInput(MOUSEEVENTF_WHEEL);
    input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    return ::SendInput(1, &input, sizeof(input)) == 1;
}

bool ClickAt(POINT point, MouseButton button, int clicks)
{
    if (!MoveCursorTo(point))
        return false;
    std::vector<INPUT> inputs;
    // All presses and releases go in one SendInput call, so with clicks 2 the four events arrive
    // back to back and can be read as a double click.
    for (int click = 0; click < clicks; ++click)
    {
        inputs.push_back(MouseInput(ButtonFlag(button, false)));
        inputs.push_back(MouseInput(ButtonFlag(button, true)));
    }
    const auto count = static_cast<UINT>(inputs.size());
    return ::SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

HeldMouseButton::HeldMouseButton(POINT point, MouseButton button) : button_(button)
{
    MoveCursorTo(point);
    INPUT press = MouseInput(ButtonFlag(button_, false));
    ::SendInput(1, &press, sizeof(press));
}

HeldMouseButton::~HeldMouseButton()
{
    INPUT release = MouseInput(ButtonFlag(button_, true));
    ::SendInput(1, &release, sizeof(release));
}

void PressKey(WORD key)
{
    PressKeys({key});
}

void PressKeys(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back(KeyInput(key, false));
    // Keys are pressed in order and released in reverse, so earlier keys act as modifiers:
    // {VK_CONTROL, 'A'} gives Ctrl down, A down, A up, Ctrl up.
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        inputs.push_back(KeyInput(*key, true));
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::wstring WindowText(HWND window)
{
    const LRESULT length = SendAndWait(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    // WM_GETTEXT's size includes the terminator, while its result counts only the characters
    // copied, which is what the string is trimmed to.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendAndWait(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

namespace
{

struct WindowSearch
{
    DWORD ProcessId;
    std::vector<HWND> Found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search.ProcessId && ::IsWindowVisible(window))
        search.Found.push_back(window);
    // Returning TRUE keeps the enumeration going, so every matching top-level window is collected.
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM parameter)
{
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    return TRUE;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    ::EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

} // namespace

std::vector<HWND> VisibleWindows(DWORD processId)
{
    WindowSearch search{processId, {}};
    ::EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND FindProcessWindow(DWORD processId, const std::wstring& title, const wchar_t* className)
{
    // The title must match exactly; the class is checked only when one is given.
    for (HWND window : VisibleWindows(processId))
        if (WindowText(window) == title && (!className || ClassName(window) == className))
            return window;
    return nullptr;
}

std::wstring DialogText(HWND dialog)
{
    std::wstring text;
    for (HWND child : Children(dialog))
    {
        if (::lstrcmpiW(ClassName(child).c_str(), L"Static") != 0)
            continue;
        const std::wstring part = WindowText(child);
        if (!part.empty())
            text += (text.empty() ? L"" : L"\n") + part;
    }
    return text;
}

bool ClickDialogButton(HWND dialog, const std::wstring& text)
{
    for (HWND child : Children(dialog))
    {
        if (::lstrcmpiW(ClassName(child).c_str(), L"Button") != 0)
            continue;
        std::wstring label = WindowText(child);
        // Strips the '&' mnemonic markers, so a caller passes "Yes" for a button labelled "&Yes";
        // the click is real mouse input at the button's centre.
        std::erase(label, L'&');
        if (label != text)
            continue;
        return ClickAt(CentreOf(child));
    }
    return false;
}

namespace
{

std::vector<HWND> TrayIconWindows()
{
    std::vector<HWND> icons;
    // Walks every standalone tray window and keeps only its visible icon children.
    for (HWND tray = ::FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr); tray;
         tray = ::FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr))
        for (HWND child : Children(tray))
            if (ClassName(child) == L"__winex11_tray_icon" && ::IsWindowVisible(child))
                icons.push_back(child);
    return icons;
}

} // namespace

int TrayIconCount()
{
    return static_cast<int>(TrayIconWindows().size());
}

HWND TrayIconWindow()
{
    const auto icons = TrayIconWindows();
    // Null unless exactly one icon is visible, so a test cannot click the wrong one when several
    // are shown.
    return icons.size() == 1 ? icons.front() : nullptr;
}

bool ClickTrayIcon(MouseButton button, int clicks)
{
    HWND icon = TrayIconWindow();
    return icon && ClickAt(CentreOf(icon), button, clicks);
}

HWND FindChild(HWND parent, const wchar_t* className)
{
    for (HWND child : Children(parent))
        if (::lstrcmpiW(ClassName(child).c_str(), className) == 0)
            return child;
    return nullptr;
}

} // namespace kelvora::e2e
