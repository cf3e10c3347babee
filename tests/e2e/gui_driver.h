#pragma once

// Drives the panel of a running kelvora.exe from another process the way a user or Windows
// would, and reads back what a user would see.

#include "kelvora_process.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kelvora::e2e
{

// The panel's controls by number; the window identifier of control n is 100 + n.
enum PanelControl : int
{
    MonitorSelector = 0,
    ResetButton = 1,
    BrightnessSlider = 2,
    BrightnessValue = 4,
    ContrastSlider = 5,
    ContrastValue = 7,
    VolumeSlider = 8,
    VolumeValue = 10,
    InputSelector = 11,
    TemperatureSelector = 13,
    TemperatureValue = 15,
    RedSlider = 16,
    RedValue = 18,
    GreenSlider = 19,
    GreenValue = 21,
    BlueSlider = 22,
    BlueValue = 24,
};

// Sends a message and waits for the answer: -1 when the window did not answer in time.
LRESULT SendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    DWORD timeoutMilliseconds = 60000);

inline constexpr UINT TrayCallbackMessage = WM_APP + 1;
inline constexpr WPARAM MenuSave = 0, MenuBrowseStorage = 1, MenuQuit = 2, MenuHelp = 4,
                        MenuAbout = 6, FirstProfileItem = 1001;

class PanelDriver
{
  public:
    explicit PanelDriver(HWND panel = nullptr) : panel_(panel) {}
    HWND Window() const { return panel_; }
    HWND Control(int number) const { return ::GetDlgItem(panel_, 100 + number); }
    DWORD ProcessId() const;

    // What Windows and other programs send, the way they deliver it. Sent ones return once
    // the panel's window procedure has answered; the event loop acts on them afterwards.
    void PostHotKey(WPARAM id) const; // Windows posts WM_HOTKEY
    void SendClose() const;
    void SendDeviceChange(WPARAM event) const;
    void SendTaskbarCreated() const;
    // The tray icon's callback on its own, sent without waiting as Wine's notification area
    // sends it. Only for what no real press can produce: a double-click without its first press.
    void SendTrayCallback(UINT mouseMessage) const;
    // TRUE, FALSE, or -1 when the panel did not answer.
    LRESULT QueryEndSession() const;

    // What an automation or accessibility tool does: sets the control, then sends the
    // notification the control itself would send to the panel.
    void MoveSlider(int slider, int position) const;
    void ChooseItem(int selector, int index) const;
    // Menu choices arrive as posted WM_COMMAND, as the menu posts them.
    void ChooseMenuItem(WPARAM id) const;
    // A real click on a control's centre; the panel must be shown.
    bool ClickControl(int control) const;
    // Real Tab presses until the control has the focus; false if it never gets it.
    bool TabTo(int control) const;

    // What a user sees.
    bool Visible() const { return ::IsWindowVisible(panel_) != FALSE; }
    RECT Rect() const;
    bool Topmost() const;
    bool Foreground() const { return ::GetForegroundWindow() == panel_; }
    HWND Focus() const; // the window with the keyboard focus on the panel's thread
    // The height inside the sizing frame, in units of 1/96 inch.
    int InnerHeightUnits() const;
    int SliderPosition(int slider) const;
    int SelectedIndex(int selector) const;
    int ItemCount(int selector) const;
    std::wstring ItemText(int selector, int index) const;
    std::wstring Text(int control) const;
    bool Enabled(int control) const { return ::IsWindowEnabled(Control(control)) != FALSE; }

  private:
    HWND panel_;
};

// Another window to give the foreground to, owned by the test program.
class HelperWindow
{
  public:
    HelperWindow();
    ~HelperWindow();
    HelperWindow(const HelperWindow&) = delete;
    HelperWindow& operator=(const HelperWindow&) = delete;
    bool Activate() const;
    HWND Window() const { return window_; }

  private:
    HWND window_ = nullptr;
};

// A key held down through the system's input, as the user holds it; released on destruction.
class HeldKey
{
  public:
    explicit HeldKey(WORD key);
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

  private:
    WORD key_;
};

// Real mouse input through the system, as a user gives it.
enum class MouseButton
{
    Left,
    Right,
    Middle,
};
POINT CentreOf(HWND window);
// Moves the cursor there with real input; true once it is there.
bool MoveMouse(POINT point);
// Moves the cursor to the point and turns the wheel there, through the system's input. Windows
// gives the turn to the window under the cursor, Wine to the one with the keyboard focus.
bool TurnWheelAt(POINT point, int notches);
// Moves the cursor to the point and clicks there; two clicks make a double-click.
bool ClickAt(POINT point, MouseButton button = MouseButton::Left, int clicks = 1);
// A mouse button held down at a point; released on destruction.
class HeldMouseButton
{
  public:
    HeldMouseButton(POINT point, MouseButton button);
    ~HeldMouseButton();
    HeldMouseButton(const HeldMouseButton&) = delete;
    HeldMouseButton& operator=(const HeldMouseButton&) = delete;

  private:
    MouseButton button_;
};

// Real keys through the system: a press and release, or a chord (pressed in order, released in
// reverse), as the user types them. They go to the window with the keyboard focus.
void PressKey(WORD key);
void PressKeys(std::initializer_list<WORD> keys);

// Icons in Wine's notification area (its stand-alone tray window without a desktop shell).
int TrayIconCount();
// The one icon window in Wine's notification area; null when there is none or more than one.
HWND TrayIconWindow();
// A real press on the tray icon, as the user clicks it: false when there is not exactly one icon.
bool ClickTrayIcon(MouseButton button = MouseButton::Left, int clicks = 1);

// Top-level windows of a process: visible ones with the exact title and, if given, class.
HWND FindProcessWindow(DWORD processId, const std::wstring& title,
                       const wchar_t* className = nullptr);
std::vector<HWND> VisibleWindows(DWORD processId);
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
// The texts of a dialog's static controls, joined by line breaks.
std::wstring DialogText(HWND dialog);
// Clicks the dialog's button with this text (ampersands ignored) with the real mouse; false if
// there is none.
bool ClickDialogButton(HWND dialog, const std::wstring& text);
HWND FindChild(HWND parent, const wchar_t* className);

// Units of 1/96 inch to pixels at the screen's resolution, halves away from zero.
int UnitsToPixels(int units, bool vertical);

} // namespace kelvora::e2e
