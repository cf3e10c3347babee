#include "panel/panel_window_win32.h"

#include "panel/accessible_names_win32.h"
#include "panel/name_prompt_win32.h"
#include "panel/panel_layout.h"
#include "panel/window_class_win32.h"
#include "win32/fonts_win32.h"
#include "win32/system_win32.h"
#include "win32/wide_string.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <string>

namespace kelvora
{

unique_window PanelWindow;

namespace
{

constexpr DWORD CreationStyle = WS_CAPTION | WS_THICKFRAME;
constexpr COLORREF White = RGB(255, 255, 255);
constexpr int SliderMinimum = 0;
constexpr int SliderMaximum = 100;

ScreenResolution Screen;
unique_brush WhiteBrush;
HWND ToolTip = nullptr; // owned by the panel, destroyed with it
std::array<HWND, ControlCount> Controls{};
std::array<bool, ControlCount> HasToolTip{};
bool LayoutBound = false;
HWND FocusBeforeDeactivation = nullptr;
PanelWindowCallbackFunction Callback = nullptr;
PanelMessageSink Sink = nullptr;
PanelShell Shell;

int Number(Control control)
{
    return static_cast<int>(control);
}

void ReadSystemDpi()
{
    // The process is DPI-aware at system level, so the screen's resolution is the one to use.
    if (HDC screen = ::GetDC(nullptr))
    {
        Screen.DpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
        Screen.DpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
}

// The outer size of the panel for an area inside its frame; the menu bar is not counted, so it
// takes its height from that area.
SIZE OuterSize(int innerWidth, int innerHeight)
{
    HWND window = PanelWindow.get();
    RECT outer{0, 0, innerWidth, innerHeight};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void SetInnerHeightPixels(int pixels)
{
    RECT current{};
    ::GetWindowRect(PanelWindow.get(), &current);
    ::SetWindowPos(PanelWindow.get(), nullptr, 0, 0, current.right - current.left,
                   OuterSize(0, pixels).cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetToolTipText(Control control, std::u16string_view text)
{
    if (!ToolTip)
        return;
    std::wstring wide = WideText(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = PanelWindow.get();
    tool.uId = reinterpret_cast<UINT_PTR>(ControlWindow(control));
    tool.lpszText = wide.data();
    auto& added = HasToolTip[static_cast<std::size_t>(Number(control))];
    if (added)
        ::SendMessageW(ToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    else
        added = ::SendMessageW(ToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

// A drop-down list's height is that of its selection field plus edges the system decides; adjust
// the field until the closed box has the wanted height. The field is tracked here, not read
// back: not every implementation reads back what was set.
void FitClosedHeight(HWND combo, int pixels)
{
    LRESULT field = ::SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 3 && field != CB_ERR; ++attempt)
    {
        RECT rect{};
        ::GetWindowRect(combo, &rect);
        const int difference = pixels - (rect.bottom - rect.top);
        if (difference == 0 || field + difference <= 0)
            return;
        field += difference;
        ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

HWND CreateControl(const ControlSpec& spec, HINSTANCE instance)
{
    const wchar_t* className = WC_STATICW;
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (spec.Kind)
    {
    case ControlKind::Selector:
        className = WC_COMBOBOXW;
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        break;
    case ControlKind::Button:
        className = WC_BUTTONW;
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
    case ControlKind::Slider:
        className = TRACKBAR_CLASSW;
        style |= WS_TABSTOP;
        break;
    case ControlKind::Label:
        style |= SS_LEFT;
        break;
    case ControlKind::ValueText:
        style |= SS_RIGHT;
        break;
    }
    const std::wstring text = WideText(spec.Text);
    const UnitRect& r = spec.Bounds;
    const auto id = static_cast<INT_PTR>(FirstControlId + Number(spec.Id));
    HWND control = ::CreateWindowExW(
        0, className, text.c_str(), style, Screen.Px(r.X), Screen.Py(r.Y), Screen.Px(r.Width),
        Screen.Py(r.Height), PanelWindow.get(), reinterpret_cast<HMENU>(id), instance, nullptr);
    if (!control)
        return nullptr;
    if (spec.Kind == ControlKind::Slider)
    {
        ::SendMessageW(control, TBM_SETRANGE, FALSE, MAKELPARAM(SliderMinimum, SliderMaximum));
        ::SendMessageW(control, TBM_SETPOS, TRUE, 0);
    }
    return control;
}

// Windows 10 and 11 give the wheel to the window under the cursor even when it lacks the focus
// ("Scroll inactive windows when I hover over them", on by default; SystemParametersInfoW,
// SPI_GETMOUSEWHEELROUTING, MOUSEWHEEL_ROUTING_MOUSE_POS), and a closed drop-down list turns
// each notch into the next or previous item with a change notification: a scroll over the
// panel could switch the monitor to a dead input. A closed selector ignores the wheel; an open
// list scrolls as usual.
LRESULT CALLBACK SelectorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR)
{
    switch (message)
    {
    case WM_MOUSEWHEEL:
        if (!::SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0))
            return 0;
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, SelectorProcedure, id);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void SetControlFont(HWND control, ControlFont font)
{
    HFONT handle = font == ControlFont::Symbol ? SymbolFont.get()
                   : font == ControlFont::Text ? TextFont.get()
                                               : nullptr;
    if (handle)
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(handle), FALSE);
}

bool IsTextControl(HWND window)
{
    const auto control = ControlOfWindow(window);
    if (!control)
        return false;
    const ControlKind kind = SpecOf(*control).Kind;
    return kind == ControlKind::Label || kind == ControlKind::ValueText;
}

HWND FirstTabStop()
{
    return ::GetNextDlgTabItem(PanelWindow.get(), nullptr, FALSE);
}

void RestoreFocus()
{
    HWND target = FocusBeforeDeactivation;
    if (!target || !::IsWindow(target) || !::IsChild(PanelWindow.get(), target) ||
        !::IsWindowEnabled(target))
        target = FirstTabStop();
    if (target)
        ::SetFocus(target);
}

// The panel's own share of the normal handling. A result ends the message; otherwise the
// default window procedure follows.
std::optional<LRESULT> HandlePanelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        if (LayoutBound && wParam != SIZE_MINIMIZED)
            LayoutPanel(PanelWindowView());
        return std::nullopt;
    case WM_CTLCOLORSTATIC:
        if (!IsTextControl(reinterpret_cast<HWND>(lParam)))
            return std::nullopt;
        ::SetBkColor(reinterpret_cast<HDC>(wParam), White);
        return reinterpret_cast<LRESULT>(WhiteBrush.get());
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
        {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(window, focus))
                FocusBeforeDeactivation = focus;
            return std::nullopt;
        }
        // The default procedure puts the focus on the window itself; hand it back to the
        // control that had it.
        ::DefWindowProcW(window, message, wParam, lParam);
        RestoreFocus();
        return 0;
    case WM_CLOSE:
        return 0; // a close request only hides the panel, which the event loop does
    default:
        return std::nullopt;
    }
}

LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try
    {
        if (Callback)
        {
            if (const auto result = Callback(window, message, wParam, lParam))
                return *result;
        }
        const auto result = HandlePanelMessage(window, message, wParam, lParam);
        if (Sink)
            Sink(message, wParam, lParam);
        if (result)
            return *result;
    }
    catch (...)
    {
        // Nothing may unwind through the system's code; the message gets its default handling.
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class Win32PanelView final : public PanelView
{
  public:
    int SelectedIndex(Control selector) override
    {
        return static_cast<int>(Send(selector, CB_GETCURSEL));
    }

    void SelectIndex(Control selector, int index) override
    {
        // An index past the end clears the selection, like -1.
        Send(selector, CB_SETCURSEL, static_cast<WPARAM>(index));
    }

    std::u16string ShownText(Control selector) override
    {
        const auto index = static_cast<WPARAM>(Send(selector, CB_GETCURSEL));
        if (static_cast<LRESULT>(index) == CB_ERR)
            return {};
        const LRESULT length = Send(selector, CB_GETLBTEXTLEN, index);
        if (length == CB_ERR)
            return {};
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const LRESULT copied =
            Send(selector, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        if (copied == CB_ERR)
            return {};
        return FromWide(text.c_str(), static_cast<std::size_t>(copied));
    }

    int ItemCount(Control selector) override
    {
        return std::max(0, static_cast<int>(Send(selector, CB_GETCOUNT)));
    }

    std::int64_t ItemData(Control selector, int index) override
    {
        return Send(selector, CB_GETITEMDATA, static_cast<WPARAM>(index));
    }

    void ClearItems(Control selector) override { Send(selector, CB_RESETCONTENT); }

    void AppendItem(Control selector, std::u16string_view text, std::int64_t data) override
    {
        const std::wstring wide = WideText(text);
        const LRESULT index = Send(selector, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(wide.c_str()));
        if (index >= 0)
            Send(selector, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
    }

    int SliderPosition(Control slider) override
    {
        return static_cast<int>(Send(slider, TBM_GETPOS));
    }

    void SetSliderPosition(Control slider, std::int64_t position) override
    {
        // Clamped here: the track bar reads only the low 32 bits of the position.
        Send(slider, TBM_SETPOS, TRUE,
             static_cast<LPARAM>(std::clamp<std::int64_t>(position, SliderMinimum, SliderMaximum)));
    }

    void SetPageSize(Control slider, int pageSize) override
    {
        Send(slider, TBM_SETPAGESIZE, 0, pageSize);
    }

    void SetText(Control control, std::u16string_view text) override
    {
        ::SetWindowTextW(ControlWindow(control), WideText(text).c_str());
    }

    void SetToolTip(Control control, std::u16string_view text) override
    {
        SetToolTipText(control, text);
    }

    void EnableControl(Control control, bool enabled) override
    {
        HWND window = ControlWindow(control);
        // Disabling the control with the keyboard focus leaves the focus nowhere, and Tab then
        // does nothing: it moves back to the tab stop before, which for a gain slider is the
        // preset selector whose change collapsed them.
        if (!enabled && ::GetFocus() == window)
        {
            if (HWND previous = ::GetNextDlgTabItem(PanelWindow.get(), window, TRUE);
                previous && previous != window)
                ::SetFocus(previous);
        }
        ::EnableWindow(window, enabled ? TRUE : FALSE);
    }

    void PlaceControl(Control control, UnitRect units) override
    {
        HWND window = ControlWindow(control);
        ::MoveWindow(window, Screen.Px(units.X), Screen.Py(units.Y), Screen.Px(units.Width),
                     Screen.Py(units.Height), TRUE);
        // A combo box may recompute its closed height from its font when it is resized.
        if (SpecOf(control).Kind == ControlKind::Selector)
            FitClosedHeight(window, Screen.Py(units.Height));
    }

    int ClientWidthUnits() override
    {
        RECT client{};
        ::GetClientRect(PanelWindow.get(), &client);
        return PixelsToUnits(client.right - client.left, Screen.DpiX);
    }

    void SetInnerHeight(int units) override { SetInnerHeightPixels(Screen.Py(units)); }

    void KeepInWorkArea() override
    {
        if (Shell.KeepInWorkArea)
            Shell.KeepInWorkArea(PanelWindow.get());
    }

    void SetMenuBar(const std::vector<MenuDefinition>& menus) override
    {
        HWND window = PanelWindow.get();
        if (HMENU old = ::GetMenu(window))
        {
            ::SetMenu(window, nullptr);
            ::DestroyMenu(old);
        }
        unique_menu bar(::CreateMenu());
        if (!bar)
            return;
        for (const MenuDefinition& menu : menus)
        {
            unique_menu popup(::CreatePopupMenu());
            if (!popup)
                continue;
            for (const MenuEntry& entry : menu.Entries)
            {
                if (entry.Separator)
                    ::AppendMenuW(popup.get(), MF_SEPARATOR, 0, nullptr);
                else
                    ::AppendMenuW(popup.get(), MF_STRING, static_cast<UINT_PTR>(entry.Id),
                                  WideText(entry.Text).c_str());
            }
            // The bar owns the drop-down once it is appended.
            if (::AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup.get()),
                              WideText(menu.Title).c_str()))
                popup.release();
        }
        if (::SetMenu(window, bar.get()))
            bar.release();
        ::DrawMenuBar(window);
    }

    std::u16string MenuItemText(std::int64_t id) override
    {
        HMENU bar = ::GetMenu(PanelWindow.get());
        if (!bar || id < 0 || id > 0xFFFF)
            return {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_STRING;
        if (!::GetMenuItemInfoW(bar, static_cast<UINT>(id), FALSE, &item))
            return {};
        std::wstring text(item.cch + 1, L'\0');
        item.dwTypeData = text.data();
        item.cch = static_cast<UINT>(text.size());
        if (!::GetMenuItemInfoW(bar, static_cast<UINT>(id), FALSE, &item))
            return {};
        return FromWide(text.c_str(), item.cch);
    }

    bool IsCtrlDown() override { return (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

    bool ConfirmReset(std::u16string_view title, std::u16string_view text) override
    {
        return ::MessageBoxW(PanelWindow.get(), WideText(text).c_str(), WideText(title).c_str(),
                             MB_ICONWARNING | MB_YESNO) == IDYES;
    }

    std::u16string AskText(std::u16string_view title, std::u16string_view promptText,
                           std::u16string_view defaultText, std::size_t maxLength) override
    {
        return AskForText(PanelWindow.get(), Screen, title, promptText, defaultText, maxLength);
    }

    void ShowInformation(std::u16string_view title, std::u16string_view text) override
    {
        ::MessageBoxW(PanelWindow.get(), WideText(text).c_str(), WideText(title).c_str(),
                      MB_ICONINFORMATION | MB_OK);
    }

    std::u16string ExecutableFolder() override
    {
        std::wstring path(MAX_PATH, L'\0');
        for (;;)
        {
            const DWORD length =
                ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length == 0)
                return {};
            if (length < path.size())
            {
                path.resize(length);
                break;
            }
            path.resize(path.size() * 2); // the name was cut short
        }
        const std::size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos)
            return {};
        return FromWide(path.c_str(), slash + 1);
    }

    std::int64_t FileSize(std::u16string_view path) override
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return -1;
        return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) |
                                         data.nFileSizeLow);
    }

    void OpenDocument(std::u16string_view path) override
    {
        const std::wstring file = WideText(path);
        SHELLEXECUTEINFOW execute{};
        execute.cbSize = sizeof(execute);
        execute.fMask = SEE_MASK_FLAG_NO_UI; // failures are silent
        execute.hwnd = PanelWindow.get();
        execute.lpVerb = L"open";
        execute.lpFile = file.c_str();
        execute.nShow = SW_SHOWNORMAL;
        ::ShellExecuteExW(&execute);
    }

    void StartProgram(std::u16string_view program, std::u16string_view arguments) override
    {
        // By its full path in the system's Windows folder: a search would also look in the
        // current folder, and on a Remote Desktop server GetWindowsDirectoryW may name a
        // per-user folder, both places where anyone could have put a program of that name.
        std::wstring folder = SystemFolder(::GetSystemWindowsDirectoryW);
        if (folder.empty())
            return;
        if (!folder.ends_with(L'\\'))
            folder += L'\\';
        const std::wstring path = folder + WideText(program);
        std::wstring commandLine = L"\"" + path + L"\" " + WideText(arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process))
        {
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
    }

    void RequestQuit() override
    {
        if (Shell.RequestQuit)
            Shell.RequestQuit();
    }

  private:
    static LRESULT Send(Control control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessageW(ControlWindow(control), message, wParam, lParam);
    }
};

Win32PanelView View;

} // namespace

bool CreatePanel(int x, int y, int width, int height, const PanelShell& shell)
{
    Shell = shell;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    ReadSystemDpi();

    RegisterWindowClass(PanelClassName, PanelProcedure);

    RECT outer{0, 0, Screen.Px(width), Screen.Py(height)};
    ::AdjustWindowRectEx(&outer, CreationStyle, FALSE, 0);
    PanelWindow.reset(::CreateWindowExW(
        0, PanelClassName, L"Kelvora", CreationStyle, Screen.Px(x), Screen.Py(y),
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr));
    if (!PanelWindow)
        return false;
    HWND window = PanelWindow.get();

    // A sizing border without a title bar. The frame has changed, so the size is set again; the
    // width too, since a frame without a caption can be narrower than one with it.
    ::SetWindowLongPtrW(window, GWL_STYLE,
                        ::GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR{WS_CAPTION});
    const SIZE outerSize = OuterSize(Screen.Px(width), Screen.Py(height));
    ::SetWindowPos(window, nullptr, 0, 0, outerSize.cx, outerSize.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

    WhiteBrush.reset(::CreateSolidBrush(White));
    ::SetClassLongPtrW(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(WhiteBrush.get()));

    ToolTip =
        ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);

    for (const ControlSpec& spec : PanelControls())
    {
        HWND control = CreateControl(spec, instance);
        Controls[static_cast<std::size_t>(Number(spec.Id))] = control;
        if (!control)
            continue;
        if (!spec.ToolTip.empty())
            SetToolTipText(spec.Id, spec.ToolTip);
        SetControlFont(control, spec.Font); // text colours come from WM_CTLCOLORSTATIC
        if (spec.Kind == ControlKind::Selector)
        {
            FitClosedHeight(control,
                            Screen.Py(spec.Bounds.Height)); // after the font, which resets it
            ::SetWindowSubclass(control, SelectorProcedure, 0, 0);
        }
    }
    // After every control exists, keeping the creation order that sets the tab order.
    if (const AnnotationService service; service.get())
        NameControls(*service.get(), ControlWindow);
    LayoutBound = true;
    return true;
}

void DestroyPanel()
{
    Callback = nullptr;
    Sink = nullptr;
    Shell = {};
    LayoutBound = false;
    if (const AnnotationService service; service.get() && PanelWindow)
        ClearControlNames(*service.get(), ControlWindow);
    PanelWindow.reset(); // its controls, tool tips and menu bar go with it
    ToolTip = nullptr;
    Controls.fill(nullptr);
    HasToolTip.fill(false);
    FocusBeforeDeactivation = nullptr;
    UnregisterNamePrompt();
    // Unregistering deletes the class's background brush, which is the white brush by now.
    if (::UnregisterClassW(PanelClassName, ::GetModuleHandleW(nullptr)))
        WhiteBrush.release();
    WhiteBrush.reset();
}

PanelView& PanelWindowView()
{
    return View;
}

HWND ControlWindow(Control control)
{
    const int number = Number(control);
    return number >= 0 && number < ControlCount ? Controls[static_cast<std::size_t>(number)]
                                                : nullptr;
}

std::optional<Control> ControlOfWindow(HWND window)
{
    if (!window)
        return std::nullopt;
    const auto found = std::find(Controls.begin(), Controls.end(), window);
    if (found == Controls.end())
        return std::nullopt;
    return static_cast<Control>(found - Controls.begin());
}

void InstallPanelWindowCallback(PanelWindowCallbackFunction callback)
{
    Callback = callback;
}

void SetPanelMessageSink(PanelMessageSink sink)
{
    Sink = sink;
}

} // namespace kelvora
