/*
 * Tests the panel's creation table and the layout functions that place controls, set the panel
 * height, set slider page sizes and fill the selectors. Each test runs against a FakePanelView,
 * which records placements, enabled flags, selector items, texts and an event log, and then reads
 * back what was captured. PanelControls is indexed by Control value, and the first test checks
 * that this holds before the others rely on it through Spec. Unit conversion tests pin how
 * UnitsToPixels and PixelsToUnits round.
 */
#include "panel/panel_layout.h"

#include "fake_panel_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace kelvora
{
namespace
{

using test::FakePanelView;
using test::Index;
using enum Control;

// Looks up a control's row by casting its enum value to an index, which is only right because each
// row's Id equals its position.
const ControlSpec& Spec(Control control)
{
    return PanelControls()[static_cast<std::size_t>(control)];
}

// Decodes the first code point of UTF-16 text: a leading high surrogate is combined with the next
// unit, otherwise the first unit is returned, and empty text gives 0. For example, 0xD83D 0xDD06
// gives 0x10000 + (0x3D << 10) + 0x106 = 0x1F506.
char32_t FirstCodePoint(std::u16string_view text)
{
    if (text.size() >= 2 && text[0] >= 0xD800 && text[0] < 0xDC00)
        return 0x10000 + ((char32_t{text[0]} - 0xD800) << 10) + (char32_t{text[1]} - 0xDC00);
    return text.empty() ? 0 : text[0];
}

// Checks every row: its Id matches its index, sliders have no font and measure 160 by 25, labels
// and buttons use the text font, and selectors and value texts use the symbol font. Only the three
// controls named here may carry a tool tip.
TEST(PanelControlsTest, RowsAreInControlOrderWithKindFontAndToolTip)
{
    for (int i = 0; i < ControlCount; ++i)
    {
        const ControlSpec& spec = PanelControls()[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(Index(spec.Id), i);
        switch (spec.Kind)
        {
        case ControlKind::Slider:
            EXPECT_EQ(spec.Font, ControlFont::None);
            EXPECT_EQ(spec.Bounds.Width, 160);
            EXPECT_EQ(spec.Bounds.Height, 25);
            break;
        case ControlKind::Label:
        case ControlKind::Button:
            EXPECT_EQ(spec.Font, ControlFont::Text);
            break;
        case ControlKind::Selector:
        case ControlKind::ValueText:
            EXPECT_EQ(spec.Font, ControlFont::Symbol);
            break;
        }
        const bool hasToolTip =
            spec.Id == MonitorSelector || spec.Id == ResetButton || spec.Id == TemperatureSelector;
        EXPECT_EQ(!spec.ToolTip.empty(), hasToolTip);
    }
    EXPECT_EQ(Spec(MonitorSelector).ToolTip, u"Monitor");
    EXPECT_EQ(Spec(ResetButton).ToolTip, u"Reset");
    EXPECT_EQ(Spec(TemperatureSelector).ToolTip, u"*Monitor support for temperature varies");
}

// For each row, the label is 18 units tall and its control starts directly below it. The value
// text shares the label's Y, ends 8 units short of the control's right edge and starts out as
// "100". The input row has no value text.
TEST(PanelControlsTest, LabelsSitAboveTheirControlAndValuesEndShortOfTheSlider)
{
    struct Row
    {
        Control label, control;
        std::optional<Control> value;
    } const rows[] = {
        {BrightnessLabel, BrightnessSlider, BrightnessValue},
        {ContrastLabel, ContrastSlider, ContrastValue},
        {VolumeLabel, VolumeSlider, VolumeValue},
        {InputLabel, InputSelector, std::nullopt},
        {RedLabel, RedSlider, RedValue},
        {GreenLabel, GreenSlider, GreenValue},
        {BlueLabel, BlueSlider, BlueValue},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Index(row.label));
        const UnitRect label = Spec(row.label).Bounds, control = Spec(row.control).Bounds;
        EXPECT_EQ(label.Y + 18, control.Y);
        EXPECT_EQ(label.Height, 18);
        if (!row.value)
            continue;
        const UnitRect value = Spec(*row.value).Bounds;
        EXPECT_EQ(value.Y, label.Y);
        EXPECT_EQ(value.X + value.Width, control.X + control.Width - 8);
        EXPECT_EQ(Spec(*row.value).Text, u"100");
    }
    // The gain rows start where the collapsed panel ends.
    EXPECT_EQ(Spec(RedLabel).Bounds.Y, CollapsedHeight - 18);
    // The last gain slider must also fit inside the expanded panel.
    EXPECT_LE(Spec(BlueSlider).Bounds.Y + Spec(BlueSlider).Bounds.Height, ExpandedHeight);
}

// Compares each leading symbol by code point and then the text after it. This keeps the check
// independent of how many UTF-16 units the symbol takes.
TEST(PanelControlsTest, TextsCarryTheirSymbolsByCodePoint)
{
    struct Case
    {
        Control control;
        char32_t symbol;
        std::u16string_view rest;
    } const cases[] = {
        {ResetButton, 0x2B8C, u""},
        {BrightnessLabel, 0x1F506, u" Brightness:"},
        {ContrastLabel, 0x25D0, u" Contrast:"},
        {VolumeLabel, 0x1F569, u" Volume:"},
        {InputLabel, 0x27A5, u" Input:"},
        {ColorLabel, 0x1F321, u"Color:"},
    };
    for (const Case& c : cases)
    {
        const std::u16string_view text = Spec(c.control).Text;
        // A code point above 0xFFFF is a surrogate pair, so 0x1F506 skips two units and 0x2B8C
        // skips one.
        const std::size_t symbolUnits = c.symbol > 0xFFFF ? 2 : 1;
        EXPECT_EQ(FirstCodePoint(text), c.symbol) << Index(c.control);
        EXPECT_EQ(text.substr(symbolUnits), c.rest) << Index(c.control);
    }
    EXPECT_EQ(Spec(TemperatureValue).Text, u"6500K");
    EXPECT_EQ(Spec(RedLabel).Text, u"Red:");
}

// Windows would name a slider or selector after the static text created before it, which is the
// row above's value text: each is named with the words of its own label, read without symbols.
TEST(PanelControlsTest, ScreenReadersHearTheWordsOfEachControlsOwnLabel)
{
    // Keeps ASCII letters only, so a symbol, spaces and the colon all drop out; for example, "
    // Brightness:" becomes "Brightness".
    const auto words = [](std::u16string_view text) {
        std::u16string letters;
        for (char16_t c : text)
        {
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
                letters += c;
        }
        return letters;
    };
    // These two controls are not followed by a label, so their name is expected to be their tool
    // tip text.
    const std::pair<Control, std::u16string_view> unlabelled[] = {
        {MonitorSelector, u"Monitor"}, // its tool tip
        {ResetButton, u"Reset"},       // its tool tip; the button shows only an arrow
    };
    // Counts every control that is neither a label nor a value text, and so must have a non-empty
    // name; the table has 10 of them.
    int named = 0;
    for (int i = 0; i < ControlCount; ++i)
    {
        const ControlSpec& spec = PanelControls()[i];
        SCOPED_TRACE("control " + std::to_string(i));
        const std::u16string_view name = AccessibleName(spec.Id);
        if (spec.Kind == ControlKind::Label || spec.Kind == ControlKind::ValueText)
        {
            EXPECT_TRUE(name.empty()) << "a text control reads out its own text";
            continue;
        }
        ++named;
        const auto known =
            std::ranges::find(unlabelled, spec.Id, &std::pair<Control, std::u16string_view>::first);
        if (known != std::end(unlabelled))
        {
            EXPECT_EQ(name, known->second);
            continue;
        }
        // Its label is created right after it.
        ASSERT_LT(i + 1, ControlCount);
        const ControlSpec& label = PanelControls()[i + 1];
        ASSERT_EQ(label.Kind, ControlKind::Label);
        // The name must be the label's letters, not the preceding value text's "100".
        EXPECT_EQ(name, words(label.Text));
    }
    EXPECT_EQ(named, 10);
    // The temperature selector is named from ColorLabel: its symbol and colon drop out, leaving
    // "Color".
    EXPECT_EQ(AccessibleName(TemperatureSelector), u"Color");
    EXPECT_EQ(AccessibleName(BrightnessSlider), u"Brightness");
}

// Converts units to pixels as units × dpi / 96, rounding halves away from zero. For example, 25 at
// 144 is 37.5 and gives 38; -1 at 144 is -1.5 and gives -2; 5 at 120 is 6.25 and gives 6.
TEST(UnitsTest, RoundsHalvesAwayFromZero)
{
    struct Case
    {
        int units, dpi, pixels;
    } const cases[] = {
        {176, 96, 176}, {312, 96, 312}, {25, 144, 38},  {312, 144, 468}, {460, 144, 690},
        {1, 144, 2},    {-1, 144, -2},  {7, 144, 11},   {-7, 144, -11},  {5, 120, 6},
        {3, 120, 4},    {0, 144, 0},    {-56, 96, -56}, {13, 168, 23},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitsToPixels(c.units, c.dpi), c.pixels) << c.units << " at " << c.dpi;

    // This table reuses Case the other way round: pixels is the input and units the expected
    // result of pixels × 96 / dpi. For example, 3 px at 192 is 1.5 and gives 2, and 250 px at 144
    // is 166.67 and gives 167.
    const Case back[] = {
        {25, 144, 38}, {312, 144, 468}, {1, 144, 1}, {2, 144, 3},    {2, 192, 3},
        {-2, 192, -3}, {1, 192, 1},     {0, 192, 0}, {250, 96, 250}, {167, 144, 250},
    };
    for (const Case& c : back)
        EXPECT_EQ(PixelsToUnits(c.pixels, c.dpi), c.units) << c.pixels << " px at " << c.dpi;
}

// Gives each test its own fake view with an empty event log and no placements.
class LayoutPanelTest : public ::testing::Test
{
  protected:
    std::vector<std::string> events;
    FakePanelView view{events};
};

// At the fake view's initial width, every control except labels lands exactly on its
// creation-table bounds. Labels are skipped because layout never moves them.
TEST_F(LayoutPanelTest, AtTheInitialWidthReproducesTheCreationTable)
{
    LayoutPanel(view);
    for (const ControlSpec& spec : PanelControls())
    {
        if (spec.Kind == ControlKind::Label)
            continue;
        ASSERT_TRUE(view.Placed.contains(spec.Id)) << Index(spec.Id);
        EXPECT_EQ(view.Placed[spec.Id], spec.Bounds) << Index(spec.Id);
    }
}

// Each placement is a fixed offset from the width: selector width is W − 38, reset X is W − 30,
// slider width is W − 16, value X is W − 56, input selector width is W − 24 and temperature value
// X is W − 80. At W = 30 the same offsets give −8, 0, 14, −26, 6 and −50.
TEST_F(LayoutPanelTest, FollowsTheWidthAndLeavesLabelsAlone)
{
    struct Case
    {
        int width;
        UnitRect monitor, reset, brightnessSlider, blueValue, inputSelector, temperatureValue;
    } const cases[] = {
        {250,
         {8, 8, 212, 23},
         {220, 8, 25, 25},
         {8, 60, 234, 25},
         {194, 390, 40, 18},
         {12, 204, 226, 23},
         {170, 234, 60, 18}},
        // No minimum: a narrow panel gives negative positions and widths.
        {30,
         {8, 8, -8, 23},
         {0, 8, 25, 25},
         {8, 60, 14, 25},
         {-26, 390, 40, 18},
         {12, 204, 6, 23},
         {-50, 234, 60, 18}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        view.WidthUnits = c.width;
        view.Placed.clear();
        LayoutPanel(view);
        EXPECT_EQ(view.Placed[MonitorSelector], c.monitor);
        EXPECT_EQ(view.Placed[ResetButton], c.reset);
        EXPECT_EQ(view.Placed[TemperatureValue], c.temperatureValue);
        for (Control slider :
             {BrightnessSlider, ContrastSlider, VolumeSlider, RedSlider, GreenSlider, BlueSlider})
        {
            // All six sliders share one width and keep their table Y, so only the horizontal
            // extent follows the panel.
            const UnitRect expected{8, Spec(slider).Bounds.Y, c.brightnessSlider.Width, 25};
            EXPECT_EQ(view.Placed[slider], expected) << Index(slider);
        }
        for (Control value :
             {BrightnessValue, ContrastValue, VolumeValue, RedValue, GreenValue, BlueValue})
        {
            const UnitRect expected{c.blueValue.X, Spec(value).Bounds.Y, 40, 18};
            EXPECT_EQ(view.Placed[value], expected) << Index(value);
        }
        for (Control selector : {InputSelector, TemperatureSelector})
        {
            const UnitRect expected{12, Spec(selector).Bounds.Y, c.inputSelector.Width, 23};
            EXPECT_EQ(view.Placed[selector], expected) << Index(selector);
        }
        // Labels must stay out of Placed entirely.
        for (const ControlSpec& spec : PanelControls())
        {
            if (spec.Kind == ControlKind::Label)
            {
                EXPECT_FALSE(view.Placed.contains(spec.Id)) << Index(spec.Id);
            }
        }
    }
}

// Turning the mode on sets the inner height to 460 and enables the three gain sliders; turning it
// off sets 312 and disables them. The height is always sent first and KeepInWorkArea last, and no
// control is placed.
TEST_F(LayoutPanelTest, CustomColorModeSetsHeightAndGainSlidersThenKeepsInWorkArea)
{
    struct Case
    {
        bool on;
        int height;
    } const cases[] = {{true, 460}, {false, 312}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.on);
        // Starts every control in the opposite state, so a gain slider that changes shows up and
        // any other control that changes is caught.
        view.Enabled.fill(!c.on);
        events.clear();
        ApplyCustomColorMode(view, c.on);
        EXPECT_EQ(view.InnerHeight, c.height);
        for (Control gain : {RedSlider, GreenSlider, BlueSlider})
            EXPECT_EQ(view.Enabled[Index(gain)], c.on) << Index(gain);
        for (Control other : {RedLabel, RedValue, BlueValue, BrightnessSlider})
            EXPECT_EQ(view.Enabled[Index(other)], !c.on) << Index(other) << " was touched";
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "SetInnerHeight " + std::to_string(c.height));
        EXPECT_EQ(events.back(), "KeepInWorkArea");
        EXPECT_TRUE(view.Placed.empty()) << "the width is the user's";
    }
}

// The six page-size events must come out in exactly this order, each with a page size of 10.
TEST_F(LayoutPanelTest, PageSizesGoOutInTheirOrder)
{
    SetSliderPageSizes(view);
    EXPECT_EQ(events, (std::vector<std::string>{"SetPageSize 2 10", "SetPageSize 5 10",
                                                "SetPageSize 16 10", "SetPageSize 19 10",
                                                "SetPageSize 22 10", "SetPageSize 8 10"}));
}

TEST_F(LayoutPanelTest, SelectorListsCarryInputCodesAndTemperatureNames)
{
    FillInputSelector(view);
    FillTemperatureSelector(view);
    using Items = std::vector<std::pair<std::u16string, std::int64_t>>;
    // Each input item pairs its display name with the code it carries, and the list is not in code
    // order.
    EXPECT_EQ(view.Selectors[InputSelector].Items, (Items{{u"DP 1", 15},
                                                          {u"DP 2", 16},
                                                          {u"HDMI 1", 17},
                                                          {u"HDMI 2", 18},
                                                          {u"DVI 1", 3},
                                                          {u"DVI 2", 4},
                                                          {u"VGA", 1}}));
    const std::vector<std::u16string> names{u"Custom", u"4000K", u"5000K",  u"6500K", u"7500K",
                                            u"8200K",  u"9300K", u"10000K", u"11500K"};
    const auto& temperatures = view.Selectors[TemperatureSelector].Items;
    ASSERT_EQ(temperatures.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(temperatures[i].first, names[i]) << i;
    // Filling either list leaves no item selected.
    EXPECT_EQ(view.Selectors[InputSelector].Selected, -1);
    EXPECT_EQ(view.Selectors[TemperatureSelector].Selected, -1);
}

} // namespace
} // namespace kelvora
