#include "gui_driver.h"

#include <commctrl.h>
#include <dbt.h>

#include <cmath>

namespace kelvora::e2e
{

namespace
{

int ScreenDpi(bool vertical)
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, vertical ? LOGPIXELSY : LOGPIXELSX) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi;
}

void SendKey(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

} // namespace

LRESULT SendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    DWORD timeoutMilliseconds)
{
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMilliseconds,
                               &answer))
        return -1;
    return static_cast<LRESULT>(answer);
}

int UnitsToPixels(int units, bool vertical)
{
    return static_cast<int>(std::lround(units * ScreenDpi(vertical) / 96.0));
}

DWORD PanelDriver::ProcessId() const
{
    DWORD id = 0;
    ::GetWindowThreadProcessId(panel_, &id);
    return id;
}

void PanelDriver::PostTrayEvent(UINT mouseMessage) const
{
    ::PostMessageW(panel_, TrayCallbackMessage, 0, static_cast<LPARAM>(mouseMessage));
}

void PanelDriver::PostHotKey(WPARAM id) const
{
    ::PostMessageW(panel_, WM_HOTKEY, id, MAKELPARAM(MOD_WIN, VK_F3));
}

void PanelDriver::PostClose() const
{
    ::PostMessageW(panel_, WM_CLOSE, 0, 0);
}

void PanelDriver::PostDeviceChange(WPARAM event) const
{
    ::PostMessageW(panel_, WM_DEVICECHANGE, event, 0);
}

void PanelDriver::PostTaskbarCreated() const
{
    ::PostMessageW(panel_, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

LRESULT PanelDriver::QueryEndSession() const
{
    return SendAndWait(panel_, WM_QUERYENDSESSION, 0, 0);
}

void PanelDriver::MoveSlider(int slider, int position) const
{
    // The track bar itself reports a move to its parent with WM_HSCROLL.
    HWND bar = Control(slider);
    SendAndWait(bar, TBM_SETPOS, TRUE, position);
    ::PostMessageW(panel_, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                   reinterpret_cast<LPARAM>(bar));
}

void PanelDriver::ChooseItem(int selector, int index) const
{
    HWND box = Control(selector);
    SendAndWait(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::PostMessageW(panel_, WM_COMMAND, MAKEWPARAM(100 + selector, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box));
}

void PanelDriver::ClickButton(int button) const
{
    ::PostMessageW(panel_, WM_COMMAND, MAKEWPARAM(100 + button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Control(button)));
}

void PanelDriver::ChooseMenuItem(WPARAM id) const
{
    ::PostMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void PanelDriver::PostKey(HWND target, WORD key) const
{
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | static_cast<LPARAM>(scan << 16);
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    ::PostMessageW(target, WM_KEYDOWN, key, down);
    ::PostMessageW(target, WM_KEYUP, key, up);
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
    SendKey(key_, false);
}

HeldKey::~HeldKey()
{
    SendKey(key_, true);
}

std::wstring WindowText(HWND window)
{
    const LRESULT length = SendAndWait(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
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
        std::erase(label, L'&');
        if (label != text)
            continue;
        ::PostMessageW(::GetParent(child), WM_COMMAND,
                       MAKEWPARAM(::GetDlgCtrlID(child), BN_CLICKED),
                       reinterpret_cast<LPARAM>(child));
        return true;
    }
    return false;
}

int TrayIconCount()
{
    int icons = 0;
    for (HWND tray = ::FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr); tray;
         tray = ::FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr))
        for (HWND child : Children(tray))
            icons += ClassName(child) == L"__winex11_tray_icon" && ::IsWindowVisible(child);
    return icons;
}

HWND FindChild(HWND parent, const wchar_t* className)
{
    for (HWND child : Children(parent))
        if (::lstrcmpiW(ClassName(child).c_str(), className) == 0)
            return child;
    return nullptr;
}

} // namespace kelvora::e2e
