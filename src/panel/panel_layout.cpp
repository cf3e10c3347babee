/*
 * Holds the panel's fixed tables of controls, input sources and temperature names, and applies
 * them to a PanelView: placing controls for the current width, filling the selectors, setting
 * slider page sizes and showing or hiding the gain sliders. Positions are in units that equal
 * pixels at 96 DPI.
 */
#include "panel/panel_layout.h"

#include <utility>

namespace kelvora
{

namespace
{

using enum Control;
using K = ControlKind;
using F = ControlFont;

// Each entry's position must match its Control value, since SpecOf indexes by it; the bounds are
// the starting layout in units.
constexpr std::array<ControlSpec, ControlCount> Controls{{
    {MonitorSelector, K::Selector, {8, 8, 138, 23}, u"", F::Symbol, u"Monitor"},
    {ResetButton, K::Button, {146, 8, 25, 25}, u"\u2B8C", F::Text, u"Reset"},
    {BrightnessSlider, K::Slider, {8, 60, 160, 25}, u"", F::None, u""},
    {BrightnessLabel, K::Label, {14, 42, 100, 18}, u"\U0001F506 Brightness:", F::Text, u""},
    {BrightnessValue, K::ValueText, {120, 42, 40, 18}, u"100", F::Symbol, u""},
    {ContrastSlider, K::Slider, {8, 108, 160, 25}, u"", F::None, u""},
    {ContrastLabel, K::Label, {14, 90, 100, 18}, u"\u25D0 Contrast:", F::Text, u""},
    {ContrastValue, K::ValueText, {120, 90, 40, 18}, u"100", F::Symbol, u""},
    {VolumeSlider, K::Slider, {8, 156, 160, 25}, u"", F::None, u""},
    {VolumeLabel, K::Label, {14, 138, 100, 18}, u"\U0001F569 Volume:", F::Text, u""},
    {VolumeValue, K::ValueText, {120, 138, 40, 18}, u"100", F::Symbol, u""},
    {InputSelector, K::Selector, {12, 204, 152, 23}, u"", F::Symbol, u""},
    {InputLabel, K::Label, {14, 186, 100, 18}, u"\u27A5 Input:", F::Text, u""},
    {TemperatureSelector,
     K::Selector,
     {12, 258, 152, 23},
     u"",
     F::Symbol,
     u"*Monitor support for temperature varies"},
    {ColorLabel, K::Label, {14, 234, 80, 18}, u"\U0001F321Color:", F::Text, u""},
    {TemperatureValue, K::ValueText, {96, 234, 60, 18}, u"6500K", F::Symbol, u""},
    {RedSlider, K::Slider, {8, 312, 160, 25}, u"", F::None, u""},
    {RedLabel, K::Label, {14, 294, 100, 18}, u"Red:", F::Text, u""},
    {RedValue, K::ValueText, {120, 294, 40, 18}, u"100", F::Symbol, u""},
    {GreenSlider, K::Slider, {8, 360, 160, 25}, u"", F::None, u""},
    {GreenLabel, K::Label, {14, 342, 100, 18}, u"Green:", F::Text, u""},
    {GreenValue, K::ValueText, {120, 342, 40, 18}, u"100", F::Symbol, u""},
    {BlueSlider, K::Slider, {8, 408, 160, 25}, u"", F::None, u""},
    {BlueLabel, K::Label, {14, 390, 100, 18}, u"Blue:", F::Text, u""},
    {BlueValue, K::ValueText, {120, 390, 40, 18}, u"100", F::Symbol, u""},
}};

// A slider or drop-down list has no text of its own, and Windows names it after the static text
// created just before it. The panel creates each label after its control, so that name would be
// the value text of the row above, or nothing; each is named explicitly instead.
constexpr std::array<std::pair<Control, std::u16string_view>, 10> AccessibleNames{{
    {MonitorSelector, u"Monitor"},
    {ResetButton, u"Reset"},
    {BrightnessSlider, u"Brightness"},
    {ContrastSlider, u"Contrast"},
    {VolumeSlider, u"Volume"},
    {InputSelector, u"Input"},
    {TemperatureSelector, u"Color"},
    {RedSlider, u"Red"},
    {GreenSlider, u"Green"},
    {BlueSlider, u"Blue"},
}};

// The code is stored as each input item's data, and HandleInput writes the selected one into the
// record's Input.
constexpr std::array<InputSource, 7> Inputs{{
    {u"DP 1", 0x0F},
    {u"DP 2", 0x10},
    {u"HDMI 1", 0x11},
    {u"HDMI 2", 0x12},
    {u"DVI 1", 3},
    {u"DVI 2", 4},
    {u"VGA", 1},
}};

// The selector index is the code stored in a record's Temperature, and index 0, Custom, turns on
// the gain sliders.
constexpr std::array<std::u16string_view, 9> Temperatures{
    u"Custom", u"4000K", u"5000K", u"6500K", u"7500K", u"8200K", u"9300K", u"10000K", u"11500K",
};

constexpr std::array PageSizeOrder{BrightnessSlider, ContrastSlider, RedSlider,
                                   GreenSlider,      BlueSlider,     VolumeSlider};

constexpr std::array GainSliders{RedSlider, GreenSlider, BlueSlider};

// numerator / denominator rounded to the nearest integer, halves away from zero; denominator > 0.
int DivideRounded(std::int64_t numerator, std::int64_t denominator)
{
    // Twice the magnitude plus the denominator, over twice the denominator, rounds the magnitude
    // to nearest; restoring the sign afterwards sends halves away from zero.
    const std::int64_t magnitude =
        (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
    return static_cast<int>(numerator < 0 ? -magnitude : magnitude);
}

} // namespace

const std::array<ControlSpec, ControlCount>& PanelControls()
{
    return Controls;
}

const ControlSpec& SpecOf(Control control)
{
    // No bounds check: control must be below ControlCount.
    return Controls[static_cast<std::size_t>(control)];
}

std::u16string_view AccessibleName(Control control)
{
    // Linear search over the ten named controls; any other control gets an empty name, which
    // NameControls skips.
    for (const auto& [named, name] : AccessibleNames)
    {
        if (named == control)
            return name;
    }
    return {};
}

const std::array<InputSource, 7>& InputSources()
{
    return Inputs;
}

const std::array<std::u16string_view, 9>& TemperatureNames()
{
    return Temperatures;
}

int UnitsToPixels(int units, int dpi)
{
    // At 144 DPI, 25 units give 3600 / 96 = 37.5, rounded to 38 pixels.
    return DivideRounded(std::int64_t{units} * dpi, 96);
}

int PixelsToUnits(int pixels, int dpi)
{
    // At 144 DPI, 38 pixels give 3648 / 144 = 25.33, rounded to 25 units.
    return DivideRounded(std::int64_t{pixels} * 96, dpi);
}

void LayoutPanel(PanelView& view)
{
    // No minimum width: a very narrow panel gives negative positions and widths, as the user
    // asked for by dragging.
    const int w = view.ClientWidthUnits();
    for (const ControlSpec& spec : Controls)
    {
        UnitRect r = spec.Bounds;
        switch (spec.Id)
        {
        case MonitorSelector:
            // The selector leaves room for the reset button at its right: at w = 300 it is 262
            // wide, and the button starts at 270.
            r.Width = w - 38;
            break;
        case ResetButton:
            r.X = w - 30;
            break;
        case TemperatureValue:
            // Its 60-unit width ends at w - 20, while the 40-unit value texts end at w - 16.
            r.X = w - 80;
            break;
        default:
            // Sliders and selectors stretch with the width and value texts stay right-aligned;
            // labels keep their spec position and are never placed again.
            if (spec.Kind == K::Slider)
                r.Width = w - 16;
            else if (spec.Kind == K::ValueText)
                r.X = w - 56;
            else if (spec.Kind == K::Selector)
                r.Width = w - 24;
            else
                continue; // labels stay where they were created
            break;
        }
        // Each placement starts from the spec's bounds, so only the part that depends on the width
        // changes across resizes.
        view.PlaceControl(spec.Id, r);
    }
}

void ApplyCustomColorMode(PanelView& view, bool on)
{
    // The height is set first so that KeepInWorkArea works with the new size.
    view.SetInnerHeight(on ? ExpandedHeight : CollapsedHeight);
    for (Control slider : GainSliders)
        view.EnableControl(slider, on);
    view.KeepInWorkArea();
}

void SetSliderPageSizes(PanelView& view)
{
    for (Control slider : PageSizeOrder)
        view.SetPageSize(slider, SliderPageSize);
}

void FillInputSelector(PanelView& view)
{
    for (const InputSource& input : Inputs)
        view.AppendItem(InputSelector, input.Text, input.Code);
}

void FillTemperatureSelector(PanelView& view)
{
    // Codes count up from 0 in table order, so each item's data equals its index.
    std::int64_t code = 0;
    for (std::u16string_view name : Temperatures)
        view.AppendItem(TemperatureSelector, name, code++);
}

} // namespace kelvora
