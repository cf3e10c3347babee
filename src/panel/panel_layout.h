#pragma once

#include "panel/panel_view.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvora
{

enum class ControlKind
{
    Selector,
    Button,
    Slider,
    Label,
    ValueText,
};

enum class ControlFont
{
    None,
    Symbol, // SymbolFont, "Segoe UI Symbol" 10 pt
    Text,   // TextFont, "Segoe UI" 10 pt
};

struct ControlSpec
{
    Control Id;
    ControlKind Kind;
    UnitRect Bounds;
    std::u16string_view Text; // the text at creation; empty for selectors and sliders
    ControlFont Font;
    std::u16string_view ToolTip; // empty: no tool tip
};

// The panel's controls in creation order, with their bounds at the panel's initial width.
const std::array<ControlSpec, ControlCount>& PanelControls();

// The control's row of PanelControls().
const ControlSpec& SpecOf(Control control);

// What a screen reader calls the control: the words of its visible label or tool tip without
// the decorative symbols and the colon. Empty for the labels and value texts, which read out
// their own text.
std::u16string_view AccessibleName(Control control);

inline constexpr int PanelWidth = 176;
inline constexpr int CollapsedHeight = 312;
inline constexpr int ExpandedHeight = 460;
inline constexpr int SliderPageSize = 10;

struct InputSource
{
    std::u16string_view Text;
    std::int64_t Code; // the monitor's VCP 0x60 value, the item datum of InputSelector
};

// InputSelector's items in order.
const std::array<InputSource, 7>& InputSources();

// TemperatureSelector's items; an item's index is the record's Temperature code.
const std::array<std::u16string_view, 9>& TemperatureNames();

// Units of 1/96 inch to pixels at the given DPI and back, rounding halves away from zero.
int UnitsToPixels(int units, int dpi);
int PixelsToUnits(int pixels, int dpi);

// A screen's resolution, for the windows that place themselves in units.
struct ScreenResolution
{
    int DpiX = 96;
    int DpiY = 96;

    int Px(int units) const { return UnitsToPixels(units, DpiX); }
    int Py(int units) const { return UnitsToPixels(units, DpiY); }
};

// Places the width-dependent controls for the window's current client width.
void LayoutPanel(PanelView& view);

// Expands (on) or collapses the panel, enables or disables the gain sliders, then pulls the
// window back into its monitor's work area. The caller stores CustomColorMode first.
void ApplyCustomColorMode(PanelView& view, bool on);

// Page size 10 on the six sliders.
void SetSliderPageSizes(PanelView& view);

void FillInputSelector(PanelView& view);
void FillTemperatureSelector(PanelView& view);

} // namespace kelvora
