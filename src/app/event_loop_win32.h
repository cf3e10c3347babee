#pragma once

#include <windows.h>

#include <optional>

namespace kelvora
{

// Identifier of the registered message "TaskbarCreated"; 0 until start-up registers it.
extern UINT TaskbarCreatedMessage;

// Identifier under which start-up registers the panel's hot key.
inline constexpr int HotKeyId = 0;

// Turns the panel's messages into the loop's events from now on; events wait in order until the
// loop takes them, also those raised while a handler's modal box is open.
void StartQueueingPanelEvents();

// The panel's messages that never become events: the taskbar's re-creation, the end of the
// log-on, device changes, the tray icon's retries and the track bars' background.
std::optional<LRESULT> PanelWindowCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Handles the panel's events one at a time until QuitRequested is 1.
void RunEventLoop();

} // namespace kelvora
