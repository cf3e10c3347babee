/*
 * Tests for HandleControlChange, which takes the value a slider or selector now holds, stores it
 * in the monitor records of MonitorSettings, writes it to connected simulated monitors and leaves
 * it as pending bits on records of monitors that are not connected. Which records a change reaches
 * depends on SelectedMonitorNumber and on whether Ctrl is held. The cases cover value texts and
 * the temperature selector, unreadable volumes, input switching, and resizing before a write. They
 * also cover a reset that asks first, and device changes that rebuild and renumber the monitor
 * list while the panel keeps pointing at the monitor the user sees.
 */
#include "panel/control_handlers.h"

#include "panel_fixture.h"

#include <algorithm>
#include <functional>

namespace kelvora
{
namespace
{

using enum Control;
using test::Index;

// Shared helpers over the PanelTest fixture; every test builds its own world first, since records,
// logs and the view come from the fixture.
class ControlHandlersTest : public test::PanelTest
{
  protected:
    // Two connected monitors numbered 1 and 2, and a record of a third that is not connected.
    void SetUpThreeRecords()
    {
        // Records 0 and 1 belong to simulator monitors 0 and 1, so WritesOn(0) and WritesOn(1)
        // check the connected records and index 2 is the absent one.
        LoadWorld(test::TwoMonitors);
        MonitorSettings.push_back(Absent(3));
    }

    // Writing the position straight into the fake's array skips SetSliderPosition, so no event is
    // logged and no 0..100 clamp applies before the handler reads it.
    void Move(Control slider, int position)
    {
        view.Positions[Index(slider)] = position;
        HandleControlChange(view, slider);
    }

    // Monitors come or go as simulator connections say, and the panel hears of it as it does
    // of a device change: a rebuild, then a forced refresh.
    void DeviceChange(std::string_view connections)
    {
        // A failed ASSERT here returns only from this helper, so the calling test goes on with the
        // connections it had.
        std::string error;
        ASSERT_TRUE(simulator::ApplyConnections(connections, error)) << error;
        FillMonitorSelector(view);
        // The refresh is forced, so it reads the monitors again even if they were read a moment
        // ago.
        RefreshPanel(view, 1);
    }

    // Position of the first event starting with prefix, or -1; tests compare two positions to
    // prove one call came before another.
    std::ptrdiff_t EventIndex(std::string_view prefix) const
    {
        const auto found = std::ranges::find_if(
            events, [&](const std::string& event) { return event.starts_with(prefix); });
        return found == events.end() ? -1 : found - events.begin();
    }
};

TEST_F(ControlHandlersTest, EachControlStoresItsValueAssignsItsBitsAndWritesTheMonitor)
{
    using Change = std::function<void(MonitorControls&)>;
    // A gain slider is expected to put the record on preset 0 as well as store its gain, so this
    // builds a change that zeroes Temperature and sets the field named by the member pointer.
    const auto custom = [](auto field, std::int64_t value) -> Change {
        return [=](MonitorControls& r) {
            r.Temperature = 0;
            r.*field = value;
        };
    };
    // One row per control: what the handler should do to every record, the bits left on the absent
    // record, the monitor writes and what the value text and temperature selector show afterwards.
    struct Case
    {
        Control control;
        int value; // slider position or selected index
        ControlFlags bits;
        Change change;
        Control valueText;
        std::u16string_view shown;
        std::vector<std::string> writes; // on a monitor of range 0..100
        int temperatureIndex;            // TemperatureSelector afterwards; 5 before
        std::u16string_view temperatureShown;
    } const cases[] = {
        {BrightnessSlider,
         40,
         2,
         [](MonitorControls& r) { r.Brightness = 40; },
         BrightnessValue,
         u"40",
         {"SetMonitorBrightness 40"},
         5,
         u"untouched"},
        {ContrastSlider,
         35,
         1,
         [](MonitorControls& r) { r.Contrast = 35; },
         ContrastValue,
         u"35",
         {"SetMonitorContrast 35"},
         5,
         u"untouched"},
        {VolumeSlider,
         25,
         64,
         [](MonitorControls& r) { r.Volume = 25; },
         VolumeValue,
         u"25",
         {"SetVCPFeature 98,25"},
         5,
         u"untouched"},
        {TemperatureSelector,
         0,
         60,
         [](MonitorControls& r) { r.Temperature = 0; },
         TemperatureValue,
         u"Custom",
         {"SetMonitorColorTemperature 0", "SetVCPFeature 22,50", "SetVCPFeature 24,50",
          "SetVCPFeature 26,50"},
         0,
         u"Custom"},
        {TemperatureSelector,
         3,
         4,
         [](MonitorControls& r) { r.Temperature = 3; },
         TemperatureValue,
         u"6500K",
         {"SetMonitorColorTemperature 3"},
         3,
         u"6500K"},
        {RedSlider,
         40,
         12,
         custom(&MonitorControls::Red, 40),
         RedValue,
         u"40",
         {"SetMonitorColorTemperature 0", "SetVCPFeature 22,40"},
         0,
         u"Custom"},
        {GreenSlider,
         20,
         20,
         custom(&MonitorControls::Green, 20),
         GreenValue,
         u"20",
         {"SetMonitorColorTemperature 0", "SetVCPFeature 24,20"},
         0,
         u"Custom"},
        {BlueSlider,
         36,
         36,
         custom(&MonitorControls::Blue, 36),
         BlueValue,
         u"36",
         {"SetMonitorColorTemperature 0", "SetVCPFeature 26,36"},
         0,
         u"Custom"},
    };
    // Each case rebuilds the three records so pending bits and writes from the previous case
    // cannot leak into it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(Index(c.control)) + " to " + std::to_string(c.value));
        SetUpThreeRecords();
        // Expected PendingSet is exactly c.bits, so after a brightness move the absent record
        // holds 2, not 2 with FlagInput and FlagReset still set.
        MonitorSettings[2].PendingSet = FlagInput | FlagReset; // replaced, not added to
        // Starting at index 5 lets the rows that expect 5 and "untouched" prove that non-colour
        // controls leave the temperature selector and its text alone.
        Select(TemperatureSelector, 5);
        view.Texts[Index(TemperatureValue)] = u"untouched";
        // Ctrl makes the change reach every record, so the one expected record below holds for all
        // three.
        view.CtrlDown = true;
        const MonitorControlsList before = MonitorSettings;

        // A selector is changed through its selected index, a slider through its position; the
        // handler reads whichever its control uses.
        if (c.control == TemperatureSelector)
            Select(TemperatureSelector, c.value);
        else
            view.Positions[Index(c.control)] = c.value;
        HandleControlChange(view, c.control);

        // Connected records: written and cleared; the absent one keeps its bits for a profile.
        for (std::size_t i = 0; i < 3; ++i)
        {
            // Same as before plus the case's change; connected records end with no pending bits
            // because they were written at once.
            MonitorControls expected = before[i];
            c.change(expected);
            expected.PendingSet = i == 2 ? c.bits : 0;
            EXPECT_EQ(MonitorSettings[i], expected) << "record " << i;
        }
        EXPECT_EQ(WritesOn(0), c.writes);
        EXPECT_EQ(WritesOn(1), c.writes);
        EXPECT_EQ(view.Texts[Index(c.valueText)], c.shown);
        EXPECT_EQ(view.Selectors[TemperatureSelector].Selected, c.temperatureIndex);
        EXPECT_EQ(view.Texts[Index(TemperatureValue)], c.temperatureShown);
    }
}

// SelectedMonitorNumber picks the record whose number matches: 2 reaches only record 1, 3 only the
// absent record, 0 or Ctrl every record, and 9 matches none.
TEST_F(ControlHandlersTest, TargetsTheSelectedRecordUnlessCtrlOrNoSelection)
{
    struct Case
    {
        std::int64_t selected;
        bool ctrl;
        std::vector<bool> targeted; // per record
    } const cases[] = {
        {2, false, {false, true, false}},  {2, true, {true, true, true}},
        {0, false, {true, true, true}},    {3, false, {false, false, true}},
        {9, false, {false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.selected) + (c.ctrl ? " with Ctrl" : ""));
        SetUpThreeRecords();
        SelectedMonitorNumber = c.selected;
        view.CtrlDown = c.ctrl;
        const MonitorControlsList before = MonitorSettings;

        Move(BrightnessSlider, 61);

        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(MonitorSettings[i].Brightness, c.targeted[i] ? 61 : before[i].Brightness)
                << "record " << i;
            const int monitor = static_cast<int>(i);
            // Only records 0 and 1 have a simulated monitor whose writes can be checked.
            if (i < 2)
            {
                EXPECT_EQ(WritesOn(monitor),
                          c.targeted[i] ? std::vector<std::string>{"SetMonitorBrightness 61"}
                                        : std::vector<std::string>{});
            }
        }
        // The absent record takes FlagBrightness only when targeted; otherwise its bits end at 0.
        EXPECT_EQ(MonitorSettings[2].PendingSet, c.targeted[2] ? FlagBrightness : 0);
        EXPECT_EQ(view.Texts[Index(BrightnessValue)], u"61") << "shown even with no target";
    }
}

// A volume of -1 marks a record whose volume could not be read. Broad targeting, by Ctrl or by
// selection 0, skips such a record; naming it explicitly (selection 3) still gives it the new
// value and FlagVolume.
TEST_F(ControlHandlersTest, VolumeForEveryRecordLeavesUnreadableVolumesAlone)
{
    struct Case
    {
        std::int64_t selected;
        bool ctrl;
        bool absentTakesIt;
    } const cases[] = {{3, true, false}, {0, false, false}, {3, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.selected) + (c.ctrl ? " with Ctrl" : ""));
        SetUpThreeRecords();
        MonitorSettings[2].Volume = -1;
        SelectedMonitorNumber = c.selected;
        view.CtrlDown = c.ctrl;

        Move(VolumeSlider, 30);

        EXPECT_EQ(MonitorSettings[2].Volume, c.absentTakesIt ? 30 : -1);
        EXPECT_EQ(MonitorSettings[2].PendingSet, c.absentTakesIt ? FlagVolume : 0);
        EXPECT_EQ(view.Texts[Index(VolumeValue)], u"30");
    }
    // With Ctrl the readable ones still take it.
    SetUpThreeRecords();
    MonitorSettings[2].Volume = -1;
    // Zero is a real volume, so this record is written like the first one, unlike the -1 record.
    MonitorSettings[1].Volume = 0; // muted, yet known
    view.CtrlDown = true;
    Move(VolumeSlider, 30);
    EXPECT_EQ(WritesOn(0), std::vector<std::string>{"SetVCPFeature 98,30"});
    EXPECT_EQ(WritesOn(1), std::vector<std::string>{"SetVCPFeature 98,30"});
}

// The input selector reaches one monitor only: Ctrl is ignored, and with no selection or an
// unmatched number nothing is written and no refresh pass runs.
TEST_F(ControlHandlersTest, InputGoesToTheSelectedMonitorOnlyAndNeedsOne)
{
    struct Case
    {
        std::int64_t selected;
        bool ctrl;
        int switchedMonitor; // -1: no pass at all
    } const cases[] = {{2, true, 1}, {1, false, 0}, {0, false, -1}, {0, true, -1}, {9, false, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.selected) + (c.ctrl ? " with Ctrl" : ""));
        SetUpThreeRecords();
        SelectedMonitorNumber = c.selected;
        view.CtrlDown = c.ctrl;
        // Item 2 carries input 0x11, which appears in the write log as VCP feature 96 with the
        // decimal value 17.
        Select(InputSelector, 2);                       // HDMI 1
        // If the handler ran a refresh pass it would consume this pending read, so an unchanged
        // PendingGet proves there was none.
        MonitorSettings[0].PendingGet = FlagBrightness; // a pass would read it
        const MonitorControlsList before = MonitorSettings;

        HandleControlChange(view, InputSelector);

        for (int m = 0; m < 2; ++m)
        {
            const bool switched = m == c.switchedMonitor;
            EXPECT_EQ(WritesOn(m), switched ? std::vector<std::string>{"SetVCPFeature 96,17"}
                                            : std::vector<std::string>{});
            // Both simulated monitors start on input 0x0F, so any other value means that monitor
            // was switched.
            EXPECT_EQ(simulator::Monitor(m).Current.Input, switched ? 0x11u : 0x0Fu);
            EXPECT_EQ(MonitorSettings[m].Input, switched ? 0x11 : 0x0F);
        }
        EXPECT_EQ(MonitorSettings[2], before[2]);
        if (c.switchedMonitor < 0)
        {
            EXPECT_TRUE(simulator::CallLog().empty()) << "no pass";
            EXPECT_EQ(MonitorSettings[0].PendingGet, FlagBrightness) << "no pass";
        }
    }
}

// Choosing the custom item (index 0) turns custom colour mode on, enables the three gain sliders
// and grows the inner height to 460; a preset turns it off and collapses to 312. The resize and
// the work-area check must come before the first monitor write.
TEST_F(ControlHandlersTest, TemperatureResizesThePanelBeforeTheMonitorIsWritten)
{
    struct Case
    {
        int index;
        int height;
        bool custom;
    } const cases[] = {{0, 460, true}, {3, 312, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        SetUpThreeRecords();
        // Start in the opposite mode so the handler has to change it.
        CustomColorMode = !c.custom;
        Select(TemperatureSelector, c.index);

        HandleControlChange(view, TemperatureSelector);

        EXPECT_EQ(CustomColorMode, c.custom);
        EXPECT_EQ(view.InnerHeight, c.height);
        for (Control gain : {RedSlider, GreenSlider, BlueSlider})
            EXPECT_EQ(view.Enabled[Index(gain)], c.custom);
        const auto resized = EventIndex("SetInnerHeight");
        const auto written = EventIndex("monitor 0 SetMonitorColorTemperature");
        ASSERT_GE(resized, 0);
        ASSERT_GE(written, 0);
        EXPECT_LT(resized, written);
        EXPECT_LT(EventIndex("KeepInWorkArea"), written);
    }
}

// A gain move on a preset marks the selector as Custom and writes preset 0 with the new gain, yet
// leaves CustomColorMode false and does no resize. Only simulator monitor 0, numbered 1, is
// written.
TEST_F(ControlHandlersTest, GainSliderSelectsCustomWithoutChangingTheMode)
{
    SetUpThreeRecords();
    SelectedMonitorNumber = 1;
    CustomColorMode = false;
    Select(TemperatureSelector, 3);

    Move(GreenSlider, 70);

    EXPECT_EQ(view.Selectors[TemperatureSelector].Selected, 0);
    EXPECT_EQ(view.Texts[Index(TemperatureValue)], u"Custom");
    EXPECT_FALSE(CustomColorMode);
    EXPECT_EQ(EventIndex("SetInnerHeight"), -1);
    EXPECT_EQ(simulator::Monitor(0).Current.Green, 70u);
    EXPECT_EQ(simulator::Monitor(0).Current.Preset, 0);
    EXPECT_EQ(MonitorSettings[1].Green, 50) << "monitor 2 was not selected";
}

// The reset asks for confirmation before anything else and reads Ctrl only after the box closes,
// so the Ctrl state at the answer decides the targets. A "no" leaves records, monitors and
// controls untouched; a "yes" restores factory defaults and factory colour defaults, and records
// Reset with FlagReset on a targeted absent record.
TEST_F(ControlHandlersTest, ResetAsksFirstAndTakesCtrlAndRecordsOnlyAfterTheAnswer)
{
    struct Case
    {
        const char* name;
        bool yes;
        std::int64_t selected;
        bool ctrlAtClick, ctrlAtAnswer;
        std::vector<bool> reset; // monitor 0, monitor 1, absent record
    } const cases[] = {
        {"no", false, 2, true, true, {false, false, false}},
        {"Ctrl released before the answer", true, 2, true, false, {false, true, false}},
        {"Ctrl pressed while the box is open", true, 2, false, true, {true, true, true}},
        {"nothing selected", true, 0, false, false, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUpThreeRecords();
        // Brightness 10 on both monitors makes a reset visible, since the restored default reads
        // back as 50.
        for (int m = 0; m < 2; ++m)
            simulator::Monitor(m).Current.Brightness = 10;
        SelectedMonitorNumber = c.selected;
        // Item 1 shows monitor 2, so the refresh after a reset reports monitor 2 whatever number
        // the reset targeted.
        Select(MonitorSelector, 1);
        // Read a second ago: only a forced refresh reads it again after the reset.
        now += 1000;
        RefreshPanel(view, 1);
        now += 1000;
        // Clearing here makes the confirmation the first event the handler logs.
        ClearLogs();
        view.CtrlDown = c.ctrlAtClick;
        // Runs while the box is open, so changing CtrlDown here models Ctrl pressed or released
        // before the answer.
        view.AnswerReset = [&] {
            view.CtrlDown = c.ctrlAtAnswer;
            return c.yes;
        };
        MonitorSettings[0].PendingGet = FlagBrightness; // a pass would read it
        const MonitorControlsList before = MonitorSettings;

        HandleControlChange(view, ResetButton);

        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "ConfirmReset Reset monitor settings? | Are you sure you want to "
                                  "reset the monitor settings to manufacturer defaults?");
        const auto closed = EventIndex("ConfirmReset closed");
        const auto ctrlRead = EventIndex("IsCtrlDown");
        // Ctrl is read never, or only after the box closed.
        EXPECT_TRUE(ctrlRead == -1 || ctrlRead > closed);
        for (int m = 0; m < 2; ++m)
        {
            const bool reset = c.reset[m];
            const auto calls = CallsOn(m);
            EXPECT_EQ(std::ranges::count(calls, "RestoreMonitorFactoryDefaults"), reset ? 1 : 0);
            EXPECT_EQ(std::ranges::count(calls, "RestoreMonitorFactoryColorDefaults"),
                      reset ? 1 : 0);
            EXPECT_EQ(simulator::Monitor(m).Current.Brightness, reset ? 50u : 10u) << m;
        }
        EXPECT_EQ(MonitorSettings[2].Reset, c.reset[2] ? 1 : 0);
        EXPECT_EQ(MonitorSettings[2].PendingSet, c.reset[2] ? FlagReset : 0);
        if (!c.yes)
        {
            EXPECT_EQ(MonitorSettings, before);
            EXPECT_TRUE(simulator::CallLog().empty()) << "no pass";
            EXPECT_TRUE(view.ControlChanges().empty()) << "no refresh";
        }
        else
        {
            // The refresh that follows shows the selected item's monitor as read back.
            EXPECT_EQ(view.Texts[Index(BrightnessValue)], c.reset[1] ? u"50" : u"10");
            EXPECT_EQ(LastRefreshMonitor, 2);
        }
    }
}

// The list grows to 39 records, and the answer callback rebuilds it to the 2 connected ones. The
// reset must work on the list as it is after the box closes, and both connected monitors must
// still be restored.
TEST_F(ControlHandlersTest, ResetWorksOnTheListAsRebuiltWhileTheBoxWasOpen)
{
    SetUpThreeRecords();
    for (int n = 4; n < 40; ++n)
        MonitorSettings.push_back(Absent(n));
    view.CtrlDown = true;
    view.AnswerReset = [&] {
        FillMonitorSelector(view); // a device change arrives while the box is open
        return true;
    };

    HandleControlChange(view, ResetButton);

    ASSERT_EQ(MonitorSettings.size(), 2u);
    for (int m = 0; m < 2; ++m)
    {
        const auto writes = WritesOn(m);
        EXPECT_NE(std::ranges::find(writes, "RestoreMonitorFactoryDefaults"), writes.end());
    }
}

// In this world selector item 0 names monitor 2, which is simulator index 1, whose brightness is
// set to 22 (11 × 2).
TEST_F(ControlHandlersTest, PickingAMonitorShowsTheOneTheItemNames)
{
    LoadWorld(test::NumbersDiffer);
    for (int m = 0; m < 3; ++m)
        simulator::Monitor(m).Current.Brightness = static_cast<Dword>(11 * (m + 1));
    // The panel was refreshed at 5000; picking a monitor at 6000 must still read it again, so
    // LastRefreshTime moves to 6000.
    now = 5000;
    RefreshPanel(view, 0);

    now = 6000; // within 10 s, yet read again
    ClearLogs();
    Select(MonitorSelector, 0); // "2: ..."
    HandleControlChange(view, MonitorSelector);

    EXPECT_EQ(SelectedMonitorNumber, 2);
    EXPECT_EQ(view.Texts[Index(BrightnessValue)], u"22");
    EXPECT_EQ(view.Selectors[MonitorSelector].Selected, 0);
    EXPECT_EQ(LastRefreshTime, 6000);

    // The handlers then act on that same monitor.
    ClearLogs();
    // With monitor 2 picked, only simulator monitor 1 receives the write.
    Move(BrightnessSlider, 60);
    EXPECT_TRUE(WritesOn(0).empty());
    EXPECT_EQ(WritesOn(1), std::vector<std::string>{"SetMonitorBrightness 60"});
    EXPECT_TRUE(WritesOn(2).empty());
}

// A DisplayPort monitor drops off when it sleeps and comes back when it wakes; every device
// change rebuilds the list and renumbers the monitors. A monitor the user picked must stay the
// one the panel shows, or sliders and a factory reset reach a monitor the user cannot see.
TEST_F(ControlHandlersTest, APickedMonitorIsTheOneShownAfterMonitorsComeAndGo)
{
    // A slider move, then a confirmed reset: both must reach the shown monitor and no other.
    const auto expectChangesReach = [this](int shown, int other) {
        // Each check starts from empty logs; the reset uses the default answer of yes with Ctrl
        // up, so it too should reach the shown monitor only.
        ClearLogs();
        Move(BrightnessSlider, 37);
        EXPECT_EQ(WritesOn(shown), std::vector<std::string>{"SetMonitorBrightness 37"});
        EXPECT_TRUE(WritesOn(other).empty());
        ClearLogs();
        HandleControlChange(view, ResetButton);
        EXPECT_EQ(std::ranges::count(WritesOn(shown), "RestoreMonitorFactoryDefaults"), 1);
        EXPECT_TRUE(WritesOn(other).empty()) << "a reset of a monitor the panel does not show";
    };
    // Picking item 1 sets SelectedMonitorNumber to 2, that is simulator monitor 1.
    LoadWorld(test::TwoMonitors);
    Select(MonitorSelector, 1);
    HandleControlChange(view, MonitorSelector);
    EXPECT_EQ(SelectedMonitorNumber, 2);

    {
        SCOPED_TRACE("monitor 1 drops off: the other one is shown as 1");
        // With simulator monitor 0 gone, the remaining monitor is renumbered 1, and the picked
        // number follows it from 2 to 1.
        DeviceChange("0 absent");
        EXPECT_EQ(view.ShownText(MonitorSelector).substr(0, 3), u"1: ");
        EXPECT_EQ(SelectedMonitorNumber, 1);
        expectChangesReach(1, 0);
    }
    {
        SCOPED_TRACE("monitor 1 comes back and is shown");
        // Monitor 0 returns and takes number 1 again; the pick stays 1, so the shown monitor and
        // every change are now simulator monitor 0.
        DeviceChange("0 present");
        EXPECT_EQ(SelectorMonitorNumber(view), 1);
        EXPECT_EQ(SelectedMonitorNumber, 1);
        expectChangesReach(0, 1);
    }
    {
        SCOPED_TRACE("monitor 1 drops off again while the reset box is open");
        ClearLogs();
        // The device change happens inside the confirmation, so the reset must target the monitor
        // shown after the rebuild: simulator monitor 1, renumbered 1.
        view.AnswerReset = [this] {
            DeviceChange("0 absent");
            return true;
        };
        HandleControlChange(view, ResetButton);
        EXPECT_EQ(std::ranges::count(WritesOn(1), "RestoreMonitorFactoryDefaults"), 1);
        EXPECT_TRUE(WritesOn(0).empty());
    }
}

// Until the user picks a monitor, every handler acts on every monitor, whatever the selector
// shows after a device change.
TEST_F(ControlHandlersTest, NoPickedMonitorStillMeansEveryMonitorAfterADeviceChange)
{
    // No pick (0) survives the device change, so the contrast move reaches both monitors still
    // connected, simulator 0 and 2.
    LoadWorld(test::ThreeMonitors);
    SelectedMonitorNumber = 0;
    DeviceChange("1 absent");
    EXPECT_EQ(SelectedMonitorNumber, 0);

    ClearLogs();
    Move(ContrastSlider, 64);
    for (int m : {0, 2})
        EXPECT_EQ(WritesOn(m), std::vector<std::string>{"SetMonitorContrast 64"}) << m;
}

// Labels and value texts have no handler: no event is logged and every record stays as it was.
TEST_F(ControlHandlersTest, LabelsAndValueTextsHaveNoHandler)
{
    SetUpThreeRecords();
    const MonitorControlsList before = MonitorSettings;
    for (Control control : {BrightnessLabel, RedValue, TemperatureValue, ColorLabel})
        HandleControlChange(view, control);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(MonitorSettings, before);
}

} // namespace
} // namespace kelvora
