#pragma once

// The panel window of the Win32 shell: its controls and the PanelView the panel logic drives.

#include "panel/panel_view.h"
#include "win32/unique_handle.h"

#include <windows.h>

#include <optional>

namespace kelvora
{

inline constexpr wchar_t PanelClassName[] = L"KelvoraPanel";
inline constexpr int FirstControlId = 100; // a control's identifier is 100 + its number

// The panel, from CreatePanel until DestroyPanel.
extern unique_window PanelWindow;

// What the panel needs of the shell that owns it, handed over when it is created. A missing
// function makes that request do nothing.
struct PanelShell
{
    void (*KeepInWorkArea)(HWND window) = nullptr; // moves the window back inside a work area
    void (*RequestQuit)() = nullptr;               // ends the event loop after this event
};

// Opens PanelWindow hidden at (x, y) with an area of width x height inside its sizing frame, all
// in units of 1/96 inch, and creates its 25 controls. False when the window cannot be created.
bool CreatePanel(int x, int y, int width, int height, const PanelShell& shell);

// Destroys the panel with its controls, tool tips and menu bar.
void DestroyPanel();

PanelView& PanelWindowView();

HWND ControlWindow(Control control);
std::optional<Control> ControlOfWindow(HWND window);

// Sees every message of the panel before its normal handling; a result ends the handling.
using PanelWindowCallbackFunction = std::optional<LRESULT> (*)(HWND window, UINT message,
                                                               WPARAM wParam, LPARAM lParam);
void InstallPanelWindowCallback(PanelWindowCallbackFunction callback);

// Part of the normal handling: receives every message the callback left unhandled, after the
// panel's own layout, colours and focus handling. The event loop turns them into its events.
using PanelMessageSink = void (*)(UINT message, WPARAM wParam, LPARAM lParam);
void SetPanelMessageSink(PanelMessageSink sink);

} // namespace kelvora
