#pragma once

// Drives the panel of a running kelvora.exe from another process the way a user or Windows
// would, and reads back what a user would see.

#include "kelvora_process.h"

#include <windows.h>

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

    // What Windows sends. Posted messages are handled in the order they were posted.
    void PostTrayEvent(UINT mouseMessage) const;
    void PostHotKey(WPARAM id) const;
    void PostClose() const;
    void PostDeviceChange(WPARAM event) const;
    void PostTaskbarCreated() const;
    // TRUE, FALSE, or -1 when the panel did not answer.
    LRESULT QueryEndSession() const;

    // What a user does.
    void MoveSlider(int slider, int position) const;
    void ChooseItem(int selector, int index) const;
    void ClickButton(int button) const; // posted: a click may open a modal box
    void ChooseMenuItem(WPARAM id) const;
    void PostKey(HWND target, WORD key) const; // a key press and release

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

// Top-level windows of a process: visible ones with the exact title and, if given, class.
HWND FindProcessWindow(DWORD processId, const std::wstring& title,
                       const wchar_t* className = nullptr);
std::vector<HWND> VisibleWindows(DWORD processId);
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
// The texts of a dialog's static controls, joined by line breaks.
std::wstring DialogText(HWND dialog);
// Clicks the dialog's button with this text (ampersands ignored); false if there is none.
bool ClickDialogButton(HWND dialog, const std::wstring& text);
HWND FindChild(HWND parent, const wchar_t* className);

// Icons in Wine's notification area (its stand-alone tray window without a desktop shell).
int TrayIconCount();

// Units of 1/96 inch to pixels at the screen's resolution, halves away from zero.
int UnitsToPixels(int units, bool vertical);

} // namespace kelvora::e2e
