#pragma once

// Input as a user makes it, through the system's input queue (SendInput): presses on the real
// tray icon and on windows, keys and typed text. It reaches whichever window has the foreground
// or lies under the cursor, as a user's would.

#include <windows.h>

#include <string>

namespace kelvora::e2e
{

// The icon window in Wine's notification area (the only icon: the test program adds none).
HWND TrayIconWindow();
// A left or right press at the centre of a window; two of them for a double-click.
void ClickAt(HWND window, bool right = false, int clicks = 1);
void PressKey(WORD key);
// Each character through VK_PACKET, as an input method delivers it.
void TypeText(const std::wstring& text);
// Win+F3.
void PressHotKey();

} // namespace kelvora::e2e
