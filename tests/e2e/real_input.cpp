#include "real_input.h"

#include <vector>

namespace kelvora::e2e
{
namespace
{

INPUT KeyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void Send(std::vector<INPUT> inputs)
{
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

BOOL CALLBACK FindIcon(HWND window, LPARAM found)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::lstrcmpW(name, L"__winex11_tray_icon") != 0 || !::IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

} // namespace

HWND TrayIconWindow()
{
    HWND icon = nullptr;
    for (HWND tray = ::FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr);
         tray && !icon;
         tray = ::FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr))
        ::EnumChildWindows(tray, FindIcon, reinterpret_cast<LPARAM>(&icon));
    return icon;
}

void ClickAt(HWND window, bool right, int clicks)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT down{}, up{};
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    std::vector<INPUT> inputs;
    for (int click = 0; click < clicks; ++click)
    {
        inputs.push_back(down);
        inputs.push_back(up);
    }
    Send(inputs);
}

void PressKey(WORD key)
{
    Send({KeyInput(key, false), KeyInput(key, true)});
}

void TypeText(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (const wchar_t character : text)
        for (const bool up : {false, true})
        {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = character;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    Send(inputs);
}

void PressHotKey()
{
    Send({KeyInput(VK_LWIN, false), KeyInput(VK_F3, false), KeyInput(VK_F3, true),
          KeyInput(VK_LWIN, true)});
}

} // namespace kelvora::e2e
