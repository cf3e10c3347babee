#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora
{

// The 25 controls of the panel, in creation (and tab) order.
enum class Control : int
{
    MonitorSelector,
    ResetButton,
    BrightnessSlider,
    BrightnessLabel,
    BrightnessValue,
    ContrastSlider,
    ContrastLabel,
    ContrastValue,
    VolumeSlider,
    VolumeLabel,
    VolumeValue,
    InputSelector,
    InputLabel,
    TemperatureSelector,
    ColorLabel,
    TemperatureValue,
    RedSlider,
    RedLabel,
    RedValue,
    GreenSlider,
    GreenLabel,
    GreenValue,
    BlueSlider,
    BlueLabel,
    BlueValue,
};
inline constexpr int ControlCount = 25;

// A rectangle in device-independent units of 1/96 inch.
struct UnitRect
{
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

struct MenuEntry
{
    std::int64_t Id = 0; // ignored for separators
    std::u16string Text;
    bool Separator = false;
};

struct MenuDefinition // one drop-down menu of the menu bar
{
    std::u16string Title;
    std::vector<MenuEntry> Entries;
};

// What the panel's logic needs of its window, its controls and the desktop. The Win32 shell
// implements it over real controls; tests implement it with plain fields.
class PanelView
{
  public:
    virtual ~PanelView() = default;

    // Selectors (drop-down lists). An index of -1, or past the end, leaves no selection.
    virtual int SelectedIndex(Control selector) = 0;
    virtual void SelectIndex(Control selector, int index) = 0;
    virtual std::u16string ShownText(Control selector) = 0; // empty when nothing is selected
    virtual int ItemCount(Control selector) = 0;
    virtual std::int64_t ItemData(Control selector, int index) = 0;
    virtual void ClearItems(Control selector) = 0;
    virtual void AppendItem(Control selector, std::u16string_view text, std::int64_t data) = 0;

    // Sliders: positions are clamped to 0..100 as a track bar does.
    virtual int SliderPosition(Control slider) = 0;
    virtual void SetSliderPosition(Control slider, std::int64_t position) = 0;
    virtual void SetPageSize(Control slider, int pageSize) = 0;

    // Any control.
    virtual void SetText(Control control, std::u16string_view text) = 0;
    virtual void SetToolTip(Control control, std::u16string_view text) = 0;
    virtual void EnableControl(Control control, bool enabled) = 0;
    virtual void PlaceControl(Control control, UnitRect units) = 0;

    // The panel window.
    virtual int ClientWidthUnits() = 0;
    virtual void SetInnerHeight(int units) = 0; // keeps position and width
    virtual void KeepInWorkArea() = 0;
    virtual void SetMenuBar(const std::vector<MenuDefinition>& menus) = 0;
    virtual std::u16string MenuItemText(std::int64_t id) = 0;

    // Keyboard and modal boxes; the panel's messages keep being dispatched while a box is open.
    virtual bool IsCtrlDown() = 0;
    virtual bool ConfirmReset(std::u16string_view title, std::u16string_view text) = 0;
    // Empty when cancelled; the user can type at most maxLength characters (at least one).
    virtual std::u16string AskText(std::u16string_view title, std::u16string_view prompt,
                                   std::u16string_view defaultText, std::size_t maxLength) = 0;
    virtual void ShowInformation(std::u16string_view title, std::u16string_view text) = 0;

    // Desktop.
    virtual std::u16string ExecutableFolder() = 0;               // ends with a backslash
    virtual std::int64_t FileSize(std::u16string_view path) = 0; // -1 when there is no such file
    virtual void OpenDocument(std::u16string_view path) = 0;
    virtual void StartProgram(std::u16string_view program, std::u16string_view arguments) = 0;

    // The shell that owns the panel: ends its event loop after the event being handled.
    virtual void RequestQuit() = 0;
};

} // namespace kelvora
