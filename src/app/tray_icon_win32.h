#pragma once

#include "win32/unique_handle.h"

#include <windows.h>

namespace kelvora
{

// The tray icon reports mouse events to the panel with this message; lParam is the mouse message.
inline constexpr UINT TrayCallbackMessage = WM_APP + 1;

// Decoded once at start-up from the ICO file stored in the program; empty when that fails.
extern unique_icon TrayIconPicture;

void DecodeTrayIconPicture();

// Adds the icon (identifier 0) for the panel, first removing the one added before, if any.
// Without a picture nothing is added.
void AddTrayIcon(HWND owner);

void RemoveTrayIcon();

} // namespace kelvora
