/*
 * Tests RefreshPanel and FillMonitorSelector over simulated monitors set up through PanelTest.
 * Each test loads a scenario, then sets simulated values, faults, the selection, the test clock or
 * the refresh globals. It calls the function and checks both the fake view and the simulator's
 * call log. RefreshPanel stores the selected monitor's readings in MonitorSettings and shows them,
 * and it skips an unforced repeat of the same monitor within ten seconds. FillMonitorSelector
 * rebuilds MonitorSettings and the selector list from the connected monitors only.
 */
#include "panel_fixture.h"

#include <algorithm>

namespace kelvora
{
namespace
{

using enum Control;
using test::Index;

class RefreshPanelTest : public test::PanelTest
{
  protected:
    // The fixture's call hook logs every simulator call as an event starting with "monitor", so
    // this is true once any monitor was called.
    bool AnyMonitorCall() const
    {
        return std::ranges::any_of(events,
                                   [](const std::string& e) { return e.starts_with("monitor"); });
    }
};

// Item 1 of TwoMonitors is scenario monitor 1, which carries number 2. Its preset 0 selects
// Custom, which expands the panel and enables the gains. Its input 0x11 matches HDMI 1 at item 2.
// The refresh records number 2 and the clock value 777 as the last refresh.
TEST_F(RefreshPanelTest, ShowsTheSelectedMonitorAsReadNow)
{
    LoadWorld(test::TwoMonitors);
    simulator::MonitorValues& shown = simulator::Monitor(1).Current;
    shown = {.Brightness = 30,
             .Contrast = 70,
             .Preset = 0,
             .Red = 10,
             .Green = 20,
             .Blue = 35,
             .Volume = 40,
             .Input = 0x11};
    Select(MonitorSelector, 1);
    now = 777;

    RefreshPanel(view, 0);

    struct Shown
    {
        Control slider, valueText;
        std::int64_t position;
        std::u16string_view text;
    } const sliders[] = {
        {BrightnessSlider, BrightnessValue, 30, u"30"},
        {ContrastSlider, ContrastValue, 70, u"70"},
        {RedSlider, RedValue, 10, u"10"},
        {GreenSlider, GreenValue, 20, u"20"},
        {BlueSlider, BlueValue, 35, u"35"},
        {VolumeSlider, VolumeValue, 40, u"40"},
    };
    for (const Shown& expected : sliders)
    {
        EXPECT_EQ(view.Positions[Index(expected.slider)], expected.position);
        EXPECT_EQ(view.Texts[Index(expected.valueText)], expected.text);
    }
    EXPECT_EQ(view.Selectors[TemperatureSelector].Selected, 0);
    EXPECT_EQ(view.Texts[Index(TemperatureValue)], u"Custom");
    EXPECT_TRUE(CustomColorMode);
    EXPECT_EQ(view.InnerHeight, ExpandedHeight);
    EXPECT_TRUE(view.Enabled[Index(RedSlider)]);
    EXPECT_EQ(view.Selectors[InputSelector].Selected, 2); // HDMI 1
    EXPECT_EQ(view.Selectors[MonitorSelector].Selected, 1);
    EXPECT_EQ(view.ToolTips[Index(MonitorSelector)], MonitorSettings[1].Description);
    EXPECT_FALSE(MonitorSettings[1].Description.empty());
    EXPECT_EQ(LastRefreshMonitor, 2);
    EXPECT_EQ(LastRefreshTime, 777);

    // Every monitor is asked to store its settings; only the shown one is read.
    EXPECT_EQ(CallsOn(0), std::vector<std::string>{"SaveCurrentMonitorSettings"});
    const auto callsOnShown = CallsOn(1);
    ASSERT_FALSE(callsOnShown.empty());
    EXPECT_EQ(callsOnShown.front(), "SaveCurrentMonitorSettings");
    // The shown monitor's brightness is read exactly once per pass.
    EXPECT_EQ(std::ranges::count(callsOnShown, "GetMonitorBrightness"), 1);
}

// An unforced refresh of the same monitor is skipped while less than 10000 ms have passed, so
// 14999 − 5000 = 9999 skips and 15000 runs. A force of 1, or of 2 (the shown monitor's number),
// runs anyway. An item of −1 counts as monitor 1 and so repeats item 0. A refresh at clock 0
// leaves LastRefreshTime 0, which starts no wait.
TEST_F(RefreshPanelTest, SkipsOnlyAnUnforcedRepeatOfTheSameMonitorWithinTenSeconds)
{
    struct Case
    {
        const char* name;
        std::int64_t firstAt;
        int firstItem;
        std::int64_t secondAt;
        int secondItem;
        std::int64_t force;
        bool runs;
    } const cases[] = {
        {"9 999 ms later", 5000, 0, 14999, 0, 0, false},
        {"10 000 ms later", 5000, 0, 15000, 0, 0, true},
        {"another monitor", 5000, 1, 6000, 0, 0, true},
        {"forced", 5000, 0, 6000, 0, 1, true},
        {"forced by a monitor number", 5000, 1, 5001, 1, 2, true},
        {"nothing selected is monitor 1", 5000, 0, 6000, -1, 0, false},
        {"a refresh at clock 0 starts no wait", 0, 0, 1, 0, 0, true},
    };
    LoadWorld(test::TwoMonitors);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the refresh globals so each case starts with no earlier refresh. The first
        // refresh is forced, so it always runs.
        LastRefreshTime = LastRefreshMonitor = 0;
        Select(MonitorSelector, c.firstItem);
        now = c.firstAt;
        RefreshPanel(view, 1);
        Select(MonitorSelector, c.secondItem);
        now = c.secondAt;
        // Only a refresh that actually runs overwrites this marker.
        view.Texts[Index(BrightnessValue)] = u"untouched";
        ClearLogs();

        RefreshPanel(view, c.force);

        EXPECT_EQ(AnyMonitorCall(), c.runs);
        EXPECT_EQ(LastRefreshTime, c.runs ? c.secondAt : c.firstAt);
        if (!c.runs)
        {
            EXPECT_TRUE(events.empty());
        }
        else
        {
            EXPECT_NE(view.Texts[Index(BrightnessValue)], u"untouched");
        }
    }
}

// The forced refresh at 9000 restarts the window, even though the one at 5000 already ran. 18999
// is 9999 ms after 9000 and is skipped; 19000 runs.
TEST_F(RefreshPanelTest, AForcedRefreshRestartsTheTenSeconds)
{
    LoadWorld(test::TwoMonitors);
    now = 5000;
    RefreshPanel(view, 0);
    now = 9000;
    RefreshPanel(view, 1);

    now = 18999;
    ClearLogs();
    RefreshPanel(view, 0);
    EXPECT_FALSE(AnyMonitorCall());

    now = 19000;
    RefreshPanel(view, 0);
    EXPECT_TRUE(AnyMonitorCall());
}

// Brightness and contrast are faulted both in their own getter and in the VCP read with the paired
// code, so every reading path fails. The slider starts at 55 so that its reset to 0 is visible,
// and the value text must show −1.
TEST_F(RefreshPanelTest, UnreadableValueShowsMinusOneWithItsSliderAtZero)
{
    struct Case
    {
        Control slider, valueText;
        std::vector<simulator::FaultRule> faults;
    } const cases[] = {
        {BrightnessSlider,
         BrightnessValue,
         {{.Function = "GetMonitorBrightness"},
          {.Function = "GetVCPFeatureAndVCPFeatureReply", .VcpCode = 0x10}}},
        {ContrastSlider,
         ContrastValue,
         {{.Function = "GetMonitorContrast"},
          {.Function = "GetVCPFeatureAndVCPFeatureReply", .VcpCode = 0x12}}},
        {RedSlider, RedValue, {{.Function = "GetVCPFeatureAndVCPFeatureReply", .VcpCode = 0x16}}},
        {VolumeSlider,
         VolumeValue,
         {{.Function = "GetVCPFeatureAndVCPFeatureReply", .VcpCode = 0x62}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Index(c.slider));
        LoadWorld(test::TwoMonitors);
        simulator::Monitor(0).Faults = c.faults;
        view.Positions[Index(c.slider)] = 55;

        RefreshPanel(view, 1);

        EXPECT_EQ(view.Positions[Index(c.slider)], 0);
        EXPECT_EQ(view.Texts[Index(c.valueText)], u"-1");
        EXPECT_EQ(view.Texts[Index(GreenValue)], u"50") << "only the faulty value is unknown";
    }
}

// A failed read selects no preset, shows empty text and leaves the custom mode off. Preset 0 is
// Custom and turns the mode on. Any other code selects the item of the same index, so 3 shows
// 6500K.
TEST_F(RefreshPanelTest, TemperatureCodeSelectsThePresetAndTheCustomMode)
{
    struct Case
    {
        int preset; // -1: the monitor does not answer
        int selected;
        std::u16string_view shown;
        bool custom;
    } const cases[] = {
        {-1, -1, u"", false},
        {0, 0, u"Custom", true},
        {3, 3, u"6500K", false},
        {8, 8, u"11500K", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preset);
        LoadWorld(test::TwoMonitors);
        if (c.preset < 0)
            simulator::Monitor(0).Faults = {{.Function = "GetMonitorColorTemperature"}};
        else
            simulator::Monitor(0).Current.Preset = c.preset;
        // Start from the opposite state, so that every change shows.
        CustomColorMode = !c.custom;
        ApplyCustomColorMode(view, !c.custom);
        // Item 5 matches no case, so each expected selection shows as a change.
        Select(TemperatureSelector, 5);
        events.clear();

        RefreshPanel(view, 1);

        EXPECT_EQ(view.Selectors[TemperatureSelector].Selected, c.selected);
        EXPECT_EQ(view.Texts[Index(TemperatureValue)], c.shown);
        EXPECT_EQ(CustomColorMode, c.custom);
        EXPECT_EQ(view.InnerHeight, c.custom ? ExpandedHeight : CollapsedHeight);
        for (Control gain : {RedSlider, GreenSlider, BlueSlider})
            EXPECT_EQ(view.Enabled[Index(gain)], c.custom) << Index(gain);
    }
}

// The record of a monitor that is not connected is shown as its profile left it: a code beyond
// every preset selects none, rather than the preset its low bits would name.
TEST_F(RefreshPanelTest, AStoredCodeBeyondEveryPresetSelectsNone)
{
    LoadWorld(test::TwoMonitors);
    std::string error;
    ASSERT_TRUE(simulator::ApplyConnections("1 absent", error)) << error;
    // 2^32 + 3 has low 32 bits equal to 3, which would name 6500K, yet both codes must select
    // nothing. Brightness 77 comes from Absent, so the stored record is what is shown.
    for (const std::int64_t code : {std::int64_t{1} << 32, (std::int64_t{1} << 32) + 3})
    {
        SCOPED_TRACE(code);
        MonitorSettings[1] = Absent(2);
        MonitorSettings[1].Temperature = code;
        Select(MonitorSelector, 1);
        Select(TemperatureSelector, 5);

        RefreshPanel(view, 1);

        EXPECT_EQ(view.Texts[Index(BrightnessValue)], u"77") << "the stored record is shown";
        EXPECT_EQ(view.Selectors[TemperatureSelector].Selected, -1);
        EXPECT_EQ(view.Texts[Index(TemperatureValue)], u"");
        EXPECT_FALSE(CustomColorMode);
    }
}

// The second refresh reapplies the unchanged mode, so exactly one KeepInWorkArea appears.
TEST_F(RefreshPanelTest, ModeIsAppliedAgainWhenItDidNotChange)
{
    LoadWorld(test::TwoMonitors);
    RefreshPanel(view, 1);
    events.clear();
    RefreshPanel(view, 1);
    EXPECT_EQ(std::ranges::count(events, "KeepInWorkArea"), 1);
}

// Codes 0 and 27 match no item, and a failed read stores −1 in MonitorSettings and selects none.
// 0x11 matches item 2, 1 matches VGA at 6 and 0x0F matches DP 1 at 0. The starting item 4 makes
// each change visible.
TEST_F(RefreshPanelTest, InputCodeSelectsTheFirstItemCarryingIt)
{
    struct Case
    {
        int code; // -1: the monitor does not answer
        int selected;
    } const cases[] = {{0, -1}, {-1, -1}, {27, -1}, {0x11, 2}, {1, 6}, {0x0F, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        LoadWorld(test::TwoMonitors);
        if (c.code < 0)
            simulator::Monitor(0).Faults = {
                {.Function = "GetVCPFeatureAndVCPFeatureReply", .VcpCode = 0x60}};
        else
            simulator::Monitor(0).Current.Input = static_cast<Dword>(c.code);
        Select(InputSelector, 4);

        RefreshPanel(view, 1);

        EXPECT_EQ(MonitorSettings[0].Input, c.code);
        EXPECT_EQ(view.Selectors[InputSelector].Selected, c.selected);
    }
}

// When no record carries number 1, the pass still asks both monitors to save their settings and
// records monitor 1, but it reads nothing and changes no control.
TEST_F(RefreshPanelTest, NoRecordOfTheNumberStillRunsThePassAndLeavesTheControls)
{
    LoadWorld(test::TwoMonitors);
    MonitorSettings[0].Number = 5; // as a profile without number 1 leaves it
    Select(MonitorSelector, 0);

    RefreshPanel(view, 1);

    EXPECT_EQ(CallsOn(0), std::vector<std::string>{"SaveCurrentMonitorSettings"});
    EXPECT_EQ(CallsOn(1), std::vector<std::string>{"SaveCurrentMonitorSettings"});
    EXPECT_TRUE(view.ControlChanges().empty());
    EXPECT_EQ(LastRefreshMonitor, 1);
}

// NumbersDiffer lists numbers 2, 1, 3. With nothing selected, the refresh falls back to number 1,
// selects item 1 and shows scenario monitor 0's brightness of 11.
TEST_F(RefreshPanelTest, SelectsTheItemCarryingTheNumberShown)
{
    LoadWorld(test::NumbersDiffer);
    Select(MonitorSelector, -1);
    simulator::Monitor(0).Current.Brightness = 11; // number 1, listed second

    RefreshPanel(view, 1);

    EXPECT_EQ(view.Selectors[MonitorSelector].Selected, 1);
    EXPECT_EQ(view.Texts[Index(BrightnessValue)], u"11");
    EXPECT_EQ(SelectedMonitorNumber, 0) << "the refresh leaves the handlers' target alone";
}

class FillMonitorSelectorTest : public RefreshPanelTest
{
};

// Records follow the list order, not the number order. Each item reads "n: " plus the record's
// name and carries n as its data, and the first item ends up selected.
TEST_F(FillMonitorSelectorTest, ListsRecordsInListOrderCarryingTheirNumbers)
{
    LoadWorld(test::NumbersDiffer);

    const auto& items = view.Selectors[MonitorSelector].Items;
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(MonitorSettings.size(), 3u);
    const struct
    {
        std::int64_t number;
        std::u16string_view prefix;
    } expected[] = {{2, u"2: "}, {1, u"1: "}, {3, u"3: "}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(MonitorSettings[i].Number, expected[i].number);
        EXPECT_FALSE(MonitorSettings[i].Name.empty());
        EXPECT_EQ(items[i].first, std::u16string(expected[i].prefix) + MonitorSettings[i].Name);
        EXPECT_EQ(items[i].second, expected[i].number);
    }
    EXPECT_EQ(view.Selectors[MonitorSelector].Selected, 0);
}

TEST_F(FillMonitorSelectorTest, KeepsTheSelectedIndexEvenPastTheEnd)
{
    struct Case
    {
        int selected;
        // A reference to the inline scenario strings, which outlive this table.
        const std::string& rebuiltWorld;
        int selectedAfter;
    } const cases[] = {
        {1, test::ThreeMonitors, 1},
        {2, test::TwoMonitors, -1},
    };
    for (const Case& c : cases)
    {
        LoadWorld(test::ThreeMonitors);
        Select(MonitorSelector, c.selected);
        // In ThreeMonitors each item's number is its index + 1.
        SelectedMonitorNumber = c.selected + 1;

        // The rebuild keeps the old index if the new list still has it: index 1 of three stays 1,
        // while index 2 with only two items becomes −1. SelectedMonitorNumber is not touched.
        LoadWorld(c.rebuiltWorld);

        EXPECT_EQ(view.Selectors[MonitorSelector].Selected, c.selectedAfter);
        EXPECT_EQ(SelectedMonitorNumber, c.selected + 1);
    }
    // The device change's refresh then falls back to monitor 1, and the picked monitor with it.
    RefreshPanel(view, 1);
    // After the last case nothing is selected, so the refresh shows number 1 at item 0 and sets
    // SelectedMonitorNumber to 1.
    EXPECT_EQ(view.Selectors[MonitorSelector].Selected, 0);
    EXPECT_EQ(LastRefreshMonitor, 1);
    EXPECT_EQ(SelectedMonitorNumber, 1);
}

// The rebuild drops the absent record and discards the pending brightness of 90. It re-reads 20
// from the monitor without any Set or save call.
TEST_F(FillMonitorSelectorTest, RebuildsTheListFromTheConnectedMonitorsAlone)
{
    LoadWorld(test::TwoMonitors);
    MonitorSettings.push_back(Absent(3));
    MonitorSettings[0].PendingSet = FlagBrightness;
    MonitorSettings[0].Brightness = 90;
    simulator::Monitor(0).Current.Brightness = 20;

    FillMonitorSelector(view);

    ASSERT_EQ(MonitorSettings.size(), 2u);
    EXPECT_EQ(MonitorSettings[0].Brightness, 20) << "read afresh, the pending write dropped";
    EXPECT_EQ(MonitorSettings[0].PendingSet, 0);
    EXPECT_FALSE(std::ranges::any_of(CallsOn(0), [](const std::string& call) {
        return call.starts_with("SetMonitorBrightness");
    }));
    EXPECT_EQ(std::ranges::count(CallsOn(0), "SaveCurrentMonitorSettings"), 0)
        << "a rebuild does not have the monitors store their settings";
    EXPECT_EQ(view.Selectors[MonitorSelector].Items.size(), 2u);
}

// An empty scenario leaves no items, no selection and no records, while the tool tip keeps its
// earlier text. A later refresh then changes no control.
TEST_F(FillMonitorSelectorTest, WithoutMonitorsLeavesAnEmptySelectorAndLaterRefreshesChangeNothing)
{
    LoadWorld(test::TwoMonitors);
    RefreshPanel(view, 1);
    const auto toolTip = view.ToolTips[Index(MonitorSelector)];

    LoadWorld("");

    EXPECT_TRUE(view.Selectors[MonitorSelector].Items.empty());
    EXPECT_EQ(view.Selectors[MonitorSelector].Selected, -1);
    EXPECT_EQ(view.ToolTips[Index(MonitorSelector)], toolTip);
    EXPECT_TRUE(MonitorSettings.empty());

    RefreshPanel(view, 1);
    EXPECT_TRUE(view.ControlChanges().empty());
}

} // namespace
} // namespace kelvora
