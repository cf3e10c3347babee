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

// The owner's timer that retries a refused add; its WM_TIMER goes to RetryTrayIcon.
inline constexpr UINT_PTR TrayIconRetryTimer = 1;

// Adds the icon (identifier 0) for the panel, first removing the one added before, if any.
// Without a picture nothing is added. When the notification area refuses or does not answer,
// the add is retried on the owner's timer for a while.
void AddTrayIcon(HWND owner);

void RetryTrayIcon();

// Removes the icon whatever its add reported, and stops the retries.
void RemoveTrayIcon();

} // namespace kelvora
