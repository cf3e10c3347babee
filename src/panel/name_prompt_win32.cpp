/*
 * Shows a modal one-line text prompt built in code. AskForText registers the window class once,
 * creates the window and its three children scaled to the caller's resolution, disables the owner
 * and pumps messages until the window procedure sets Done. The State lives on AskForText's stack
 * and reaches the procedure through the creation parameter, kept in the window's user data. The
 * answer is the edit text when OK is pressed, otherwise empty.
 */
#include "panel/name_prompt_win32.h"

#include "panel/panel_layout.h"
#include "panel/window_class_win32.h"
#include "win32/fonts_win32.h"
#include "win32/message_wait_win32.h"
#include "win32/unique_handle.h"
#include "win32/wide_string.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace kelvora
{
namespace
{

// A copy of the caller's scale, replaced on each AskForText call and read by CreateChild to turn
// units into pixels.
ScreenResolution Screen;

constexpr wchar_t ClassName[] = L"KelvoraNamePrompt";
constexpr int EditId = 100;
constexpr DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD ExtendedStyle = WS_EX_DLGMODALFRAME;
constexpr int Width = 360; // inside the frame, in units
constexpr int Height = 100;
constexpr int Margin = 12;
// Rows in units within the 360 by 100 client area; the button is flush with the right margin at
// 360 - 12 - 88 = 260.
constexpr UnitRect PromptBounds{Margin, 12, Width - 2 * Margin, 18};
constexpr UnitRect EditBounds{Margin, 34, Width - 2 * Margin, 23};
constexpr UnitRect ButtonBounds{Width - Margin - 88, 66, 88, 26};
constexpr std::size_t MaxEditLimit = 0x7FFFFFFE; // a single-line edit field's largest limit

// Shared by AskForText and the window procedure: Done ends the loop, and only OK sets Answer.
struct State
{
    HWND Edit = nullptr;
    bool Done = false;
    std::u16string Answer;
};

bool ClassRegistered = false;

std::u16string WindowText(HWND window)
{
    // Sized for the reported length plus the terminating null, then cut to the count actually
    // copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return FromWide(text.c_str(), text.size());
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent before WM_NCCREATE find no user data and go to the default procedure; from
    // here on the State pointer is available.
    if (message == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<State*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!state)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // An exception, such as from allocating the edit text, must not cross back into Windows; it
    // ends the prompt instead.
    try
    {
        switch (message)
        {
        case DM_GETDEFID: // Enter presses the "OK" button
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
            {
                state->Answer = WindowText(state->Edit);
                state->Done = true;
            }
            else if (LOWORD(wParam) == IDCANCEL)
                state->Done = true;
            return 0;
        // The close box and Alt+F4 only end the loop; AskForText destroys the window.
        case WM_CLOSE:
            state->Done = true;
            return 0;
        default:
            break;
        }
    }
    catch (...)
    {
        state->Done = true;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 const UnitRect& r, DWORD extendedStyle = 0)
{
    HWND child = ::CreateWindowExW(
        extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, Screen.Px(r.X),
        Screen.Py(r.Y), Screen.Px(r.Width), Screen.Py(r.Height), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (child && TextFont)
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(TextFont.get()), FALSE);
    return child;
}

} // namespace

std::u16string AskForText(HWND owner, const ScreenResolution& screen, std::u16string_view title,
                          std::u16string_view promptText, std::u16string_view defaultText,
                          std::size_t maxLength)
{
    Screen = screen;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!ClassRegistered)
        ClassRegistered = RegisterWindowClass(ClassName, Procedure);

    // The client size in pixels is grown by the caption and frame, then centred on the primary
    // screen.
    RECT outer{0, 0, Screen.Px(Width), Screen.Py(Height)};
    ::AdjustWindowRectEx(&outer, Style, FALSE, ExtendedStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    State state;
    // Owned by the panel, so that it stays above the topmost panel and leaves with it.
    unique_window window(::CreateWindowExW(ExtendedStyle, ClassName, WideText(title).c_str(), Style,
                                           x, y, width, height, owner, nullptr, instance, &state));
    if (!window)
        return {};
    CreateChild(window.get(), WC_STATICW, WideText(promptText).c_str(), SS_LEFT | SS_NOPREFIX, -1,
                PromptBounds);
    state.Edit = CreateChild(window.get(), WC_EDITW, WideText(defaultText).c_str(),
                             WS_TABSTOP | ES_AUTOHSCROLL, EditId, EditBounds, WS_EX_CLIENTEDGE);
    // With IDOK as its id, both a click and Enter (through DM_GETDEFID) arrive as WM_COMMAND IDOK.
    CreateChild(window.get(), WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, ButtonBounds);
    // A limit of 0 would mean the edit field's own maximum, so at least one character.
    ::SendMessageW(state.Edit, EM_SETLIMITTEXT, std::clamp<std::size_t>(maxLength, 1, MaxEditLimit),
                   0);

    HWND panel = owner;
    // EnableWindow returns nonzero when the window was already disabled, so the owner is enabled
    // again only if this call disabled it.
    const bool panelWasEnabled = panel && !::EnableWindow(panel, FALSE);
    ::ShowWindow(window.get(), SW_SHOW);
    ::SetForegroundWindow(window.get());
    ::SetFocus(state.Edit);
    ::SendMessageW(state.Edit, EM_SETSEL, 0, -1);

    MSG message{};
    while (NextPostedMessage(message, [&state] { return state.Done; }))
    {
        // A quit request is posted again so that the panel's own loop still sees it, and it counts
        // as a cancel.
        if (message.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(message.wParam)); // for the outer loop
            state.Answer.clear();
            break;
        }
        // Dialog keys for this window only: Enter and Escape become its OK and cancel.
        if (!::IsDialogMessageW(window.get(), &message))
        {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // Enable the owner before the prompt goes, so that the activation returns to it.
    if (panelWasEnabled)
        ::EnableWindow(panel, TRUE);
    // Destroyed here, while state, which the procedure points at, is still alive.
    window.reset();
    return state.Answer;
}

void UnregisterNamePrompt()
{
    // The flag is cleared even if unregistering fails, so the next prompt registers again.
    if (ClassRegistered)
        ::UnregisterClassW(ClassName, ::GetModuleHandleW(nullptr));
    ClassRegistered = false;
}

} // namespace kelvora
