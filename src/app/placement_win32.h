#pragma once

#include <windows.h>

namespace kelvora
{

// Moves the window (the foreground window when none is given) back inside the work area of the
// given monitor, else the monitor under the point, else the monitor it overlaps most, keeping
// its size and z-order and without activating it. Its visible frame, when the window manager
// reports one, is what must lie inside. False when there is no window or monitor, or the move
// fails.
bool KeepWindowInWorkArea(HWND window, const POINT* point, HMONITOR monitor);

// Shows the window topmost and in the foreground with its top-left corner at (x, y), keeping its
// size.
void ShowPanelTopmostAt(HWND window, int x, int y);

// Shows the window topmost and in the foreground with its rectangle's bottom-right corner on
// the bottom-right corner of the primary monitor's work area.
void ShowPanelBottomRight(HWND window);

} // namespace kelvora
