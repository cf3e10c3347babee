// The panel: what it shows of the simulated monitors, what its controls change on them, and
// its menu commands.

#include "running_instance.h"

#include <dbt.h>

#include <filesystem>
#include <sstream>

namespace kelvora::e2e
{
namespace
{

namespace fs = std::filesystem;

// Repaints the shown panel and has the test runner save it as a PNG. Without a screenshot
// service (run_e2e.sh under X) nothing is taken.
void SaveScreenshot(const PanelDriver& panel, const std::string& name)
{
    // An unset or empty KELVORA_E2E_SCREENSHOTS means there is no screenshot service, so the
    // function returns before touching the window.
    const std::string folder = EnvironmentValue("KELVORA_E2E_SCREENSHOTS");
    if (folder.empty())
        return;
    ::RedrawWindow(panel.Window(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The panel must answer WM_NULL (waiting up to 10 s) before the request is written, so the
    // forced repaint is finished before the runner captures the screen.
    SendAndWait(panel.Window(), WM_NULL, 0, 0, 10000);
    const RECT rect = panel.Rect();
    const fs::path base = fs::path(WindowsPath(folder)) / name;
    // A PNG left from an earlier run is deleted first; otherwise the wait below could be met by
    // that old file instead of the new capture.
    fs::remove(fs::path(base).replace_extension(".png"));
    // The request holds the panel's screen rectangle as left, top, width and height on one line.
    // For example, a rect of (100,200)-(420,512) is written as "100 200 320 312".
    WriteFile(fs::path(base).replace_extension(".request"),
              std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                  std::to_string(rect.right - rect.left) + " " +
                  std::to_string(rect.bottom - rect.top) + "\n");
    // EXPECT rather than ASSERT: a missing screenshot is reported, and the calling test still goes
    // on to its next case.
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(fs::path(base).replace_extension(".png")); }))
        << "no screenshot " << name;
}

// Fixture that starts one instance on the three-monitor scenario per suite and shares it among its
// tests. Each test only requires that instance to be ready.
class PanelValues : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Storage is cleared before the instance starts, so nothing an earlier suite stored can
        // change what this one shows.
        ClearStorage();
        instance = std::make_unique<RunningInstance>("panel-values", "three_monitors.txt");
    }
    static void TearDownTestSuite() { instance.reset(); }
    void SetUp() override { ASSERT_TRUE(instance->Ready()); }
    // Static and inline, so both the suite hooks and every test of the fixture reach the same
    // instance.
    static inline std::unique_ptr<RunningInstance> instance;
};

TEST_F(PanelValues, ShowsTheValuesOfTheSelectedMonitor)
{
    ASSERT_TRUE(HasThreeDisplays());
    const auto& panel = instance->Panel;
    // One case per scenario monitor. Temperature is the preset item (0 is Custom), InputIndex is
    // the input item expected (-1 for none), and Screenshot is a file name or null.
    const struct
    {
        int Monitor, Brightness, Contrast, Temperature;
        const wchar_t* TemperatureText;
        int Red, Green, Blue, VolumePosition;
        const wchar_t* VolumeText;
        int InputIndex;
        const char* Screenshot;
    } cases[] = {
        {0, 75, 40, 3, L"6500K", 60, 70, 80, 30, L"30", 2, "panel-collapsed"},
        // Custom gains expand the panel; a volume that cannot be read shows -1.
        {1, 20, 90, 0, L"Custom", 50, 20, 80, 0, L"-1", 0, "panel-expanded"},
        // An input code the panel does not list selects nothing.
        {2, 50, 50, 6, L"9300K", 50, 50, 50, 100, L"100", -1, nullptr},
    };
    // What a user reads off the panel, in one line, so that one comparison shows every
    // difference.
    const auto shown = [&] {
        std::wostringstream text;
        text << L"brightness " << panel.SliderPosition(BrightnessSlider) << L" \""
             << panel.Text(BrightnessValue) << L"\", contrast "
             << panel.SliderPosition(ContrastSlider) << L" \"" << panel.Text(ContrastValue)
             << L"\", preset " << panel.SelectedIndex(TemperatureSelector) << L" \""
             << panel.Text(TemperatureValue) << L"\", gains";
        // Each gain slider reports its position, its text and whether it is enabled. Whether it is
        // enabled is the visible sign of Custom.
        for (const auto& [slider, value] :
             {std::pair{RedSlider, RedValue}, std::pair{GreenSlider, GreenValue},
              std::pair{BlueSlider, BlueValue}})
            text << L" " << panel.SliderPosition(slider) << L" \"" << panel.Text(value)
                 << (panel.Enabled(slider) ? L"\" enabled" : L"\" disabled");
        // The inner height tells whether the panel is expanded. The expected line uses 460 for
        // expanded and 312 for collapsed.
        text << L", height " << panel.InnerHeightUnits() << L", volume "
             << panel.SliderPosition(VolumeSlider) << L" \"" << panel.Text(VolumeValue)
             << L"\", input " << panel.SelectedIndex(InputSelector);
        return text.str();
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Monitor);
        // The panel hides when it loses the foreground, so it is shown again from the tray before
        // a monitor is chosen.
        if (!panel.Visible())
        {
            ASSERT_TRUE(instance->ShowFromTray());
        }
        panel.ChooseItem(MonitorSelector, c.Monitor);
        // Preset item 0 is Custom. Custom both enables the three gain sliders and selects the
        // taller layout.
        const bool custom = c.Temperature == 0;
        std::wostringstream expected;
        // Built in the same order and format as shown(). Each slider's position equals its text
        // here; monitor 0, for example, gives "brightness 75 "75", contrast 40 "40", preset 3
        // "6500K", ...".
        expected << L"brightness " << c.Brightness << L" \"" << c.Brightness << L"\", contrast "
                 << c.Contrast << L" \"" << c.Contrast << L"\", preset " << c.Temperature << L" \""
                 << c.TemperatureText << L"\", gains";
        for (int gain : {c.Red, c.Green, c.Blue})
            expected << L" " << gain << L" \"" << gain << (custom ? L"\" enabled" : L"\" disabled");
        // Case 1 is Custom, so it expects 460 and enabled gains. Cases 0 and 2 expect 312 and
        // disabled gains.
        expected << L", height " << (custom ? 460 : 312) << L", volume " << c.VolumePosition
                 << L" \"" << c.VolumeText << L"\", input " << c.InputIndex;
        // Choosing a monitor starts a refresh that fills the controls later, so the text is
        // polled. The wait's result is ignored, and the EXPECT below prints the whole difference
        // in one message.
        WaitUntil([&] { return shown() == expected.str(); });
        EXPECT_EQ(shown(), expected.str());
        EXPECT_EQ(panel.SelectedIndex(MonitorSelector), c.Monitor);
        // Expanded or not, the panel stays inside the work area.
        const RECT rect = panel.Rect();
        // Both edges are checked against the primary work area, because the expanded layout is
        // taller than the collapsed one.
        const RECT area = PrimaryWorkArea();
        EXPECT_LE(rect.bottom, area.bottom);
        EXPECT_GE(rect.top, area.top);
        if (c.Screenshot)
            SaveScreenshot(panel, c.Screenshot);
    }
}

TEST_F(PanelValues, TheSelectorsListTheInputsAndPresets)
{
    const auto& panel = instance->Panel;
    // The expected items in order. The presets start with Custom at index 0, the index the value
    // cases use for Temperature 0.
    const std::vector<std::wstring> inputs = {L"DP 1",  L"DP 2",  L"HDMI 1", L"HDMI 2",
                                              L"DVI 1", L"DVI 2", L"VGA"};
    const std::vector<std::wstring> presets = {L"Custom", L"4000K", L"5000K",  L"6500K", L"7500K",
                                               L"8200K",  L"9300K", L"10000K", L"11500K"};
    for (const auto& [selector, items] :
         {std::pair{InputSelector, inputs}, std::pair{TemperatureSelector, presets}})
    {
        SCOPED_TRACE(selector);
        // The count is asserted first, so a short list ends the test instead of asking the control
        // for items it lacks.
        ASSERT_EQ(panel.ItemCount(selector), static_cast<int>(items.size()));
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
        {
            EXPECT_EQ(panel.ItemText(selector, i), items[static_cast<std::size_t>(i)]);
        }
    }
}

// Fixture like PanelValues, with its own instance, plus a check for three displays before each
// test. Panel() and World() give the tests the driver and the simulator's call log and state.
class PanelControls : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ClearStorage();
        instance = std::make_unique<RunningInstance>("panel-controls", "three_monitors.txt");
    }
    static void TearDownTestSuite() { instance.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(HasThreeDisplays());
        ASSERT_TRUE(instance->Ready());
    }
    static const PanelDriver& Panel() { return instance->Panel; }
    static const SimulatedWorld& World() { return instance->World; }

    // The selector's handler runs a refresh; wait for it to finish reading.
    static ::testing::AssertionResult Select(int monitor)
    {
        // The change of selection triggers a refresh, so Select waits for the index and then for
        // Settle. This keeps reads of the new monitor out of the calls a test records next.
        Panel().ChooseItem(MonitorSelector, monitor);
        const bool selected =
            WaitUntil([&] { return Panel().SelectedIndex(MonitorSelector) == monitor; });
        if (!selected)
            return ::testing::AssertionFailure() << "monitor " << monitor << " not selected";
        // Settle's own AssertionResult is returned, so a caller's ASSERT shows its message.
        return instance->Settle();
    }

    static inline std::unique_ptr<RunningInstance> instance;
};

using Writes = std::vector<std::string>;

TEST_F(PanelControls, MovingASliderWritesToTheSelectedMonitorOnly)
{
    const struct
    {
        // Slider is the control moved, Value the text beside it, Position the percentage set, and
        // Expected the write calls in order. 98, 22 and 26 are the VCP codes written for volume,
        // red and blue.
        int Monitor, Slider, Value, Position;
        Writes Expected;
    } cases[] = {
        {1, BrightnessSlider, BrightnessValue, 40, {"SetMonitorBrightness 40"}},
        // Scaled to each monitor's own range: 10..110 and 0..200.
        {2, BrightnessSlider, BrightnessValue, 30, {"SetMonitorBrightness 40"}},
        {2, ContrastSlider, ContrastValue, 65, {"SetMonitorContrast 130"}},
        {0, VolumeSlider, VolumeValue, 45, {"SetVCPFeature 98,45"}},
        // A gain switches the monitor to custom colour; gains of 0..50.
        {1, RedSlider, RedValue, 40, {"SetMonitorColorTemperature 0", "SetVCPFeature 22,20"}},
        {1, BlueSlider, BlueValue, 10, {"SetMonitorColorTemperature 0", "SetVCPFeature 26,5"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("monitor " + std::to_string(c.Monitor) + " control " +
                     std::to_string(c.Slider));
        ASSERT_TRUE(Select(c.Monitor));
        // The mark is taken after Select has settled, so the calls since it belong to this move
        // only.
        const auto mark = World().Mark();
        Panel().MoveSlider(c.Slider, c.Position);
        // The shown text reaching the position shows that the panel has handled the move.
        EXPECT_TRUE(
            WaitUntil([&] { return Panel().Text(c.Value) == std::to_wstring(c.Position); }));
        ASSERT_TRUE(instance->Settle());
        const auto calls = BeforeDiscovery(World().CallsSince(mark), 0);
        // Every monitor is compared, so a write to a monitor that is not selected fails as surely
        // as a missing one. Unselected monitors must get an empty list.
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
        {
            EXPECT_EQ(WritesOf(calls, monitor), monitor == c.Monitor ? c.Expected : Writes{})
                << "monitor " << monitor;
        }
    }
    // The last two moved gains: the preset shown is now Custom.
    EXPECT_EQ(Panel().SelectedIndex(TemperatureSelector), 0);
    EXPECT_EQ(Panel().Text(TemperatureValue), L"Custom");
    // Monitor 1 now holds brightness 40 from the first case. Its red gain of 40 % and blue gain of
    // 10 % of 0..50 became 20 and 5.
    const auto state = World().Current(1);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->Brightness, 40);
    EXPECT_EQ(state->Red, 20);
    EXPECT_EQ(state->Blue, 5);
}

TEST_F(PanelControls, WithCtrlHeldEveryMonitorChangesExceptThoseWithoutVolume)
{
    // Ctrl writes 60 % to each monitor in its own range: 120 of 0..200, 60 of 0..100 and 10 + 60 =
    // 70 of 10..110. Monitor 1 gets no volume write.
    const struct
    {
        int Slider, Position;
        Writes Expected[ScenarioMonitors];
    } cases[] = {
        {BrightnessSlider,
         60,
         {{"SetMonitorBrightness 120"}, {"SetMonitorBrightness 60"}, {"SetMonitorBrightness 70"}}},
        {VolumeSlider, 25, {{"SetVCPFeature 98,25"}, {}, {"SetVCPFeature 98,25"}}},
    };
    ASSERT_TRUE(Select(0));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Slider);
        const auto mark = World().Mark();
        {
            // HeldKey releases Ctrl when this block ends, which is after Settle, so the key is
            // still down while the handler reads it.
            HeldKey ctrl(VK_CONTROL);
            // The slider moves only once the system reports Ctrl down (high bit set); before that,
            // the handler could see it as up.
            ASSERT_TRUE(WaitUntil([] { return ::GetAsyncKeyState(VK_CONTROL) < 0; }));
            Panel().MoveSlider(c.Slider, c.Position);
            ASSERT_TRUE(instance->Settle());
        }
        const auto calls = BeforeDiscovery(World().CallsSince(mark), 0);
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
        {
            EXPECT_EQ(WritesOf(calls, monitor), c.Expected[monitor]) << "monitor " << monitor;
        }
    }
}

TEST_F(PanelControls, ChoosingCustomExpandsThePanelAndEnablesTheGainsBeforeWriting)
{
    // The cases start on monitor 2, whose gains are 50 of 0..100, as the expected gain writes
    // show.
    ASSERT_TRUE(Select(2));
    const struct
    {
        int Preset;
        const wchar_t* Text;
        int Height;
        Writes Expected;
    } cases[] = {
        // The gains the monitor already has go with it: 50 of 0..100.
        {0,
         L"Custom",
         460,
         {"SetMonitorColorTemperature 0", "SetVCPFeature 22,50", "SetVCPFeature 24,50",
          "SetVCPFeature 26,50"}},
        {3, L"6500K", 312, {"SetMonitorColorTemperature 3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Preset);
        const auto mark = World().Mark();
        Panel().ChooseItem(TemperatureSelector, c.Preset);
        EXPECT_TRUE(WaitUntil([&] { return Panel().Text(TemperatureValue) == c.Text; }));
        ASSERT_TRUE(instance->Settle());
        // Custom expands to 460 and 6500K collapses back to 312. This is checked after Settle,
        // once the writes are done.
        EXPECT_EQ(Panel().InnerHeightUnits(), c.Height);
        for (int slider : {RedSlider, GreenSlider, BlueSlider})
        {
            // The gain sliders are enabled exactly when the preset is Custom (index 0).
            EXPECT_EQ(Panel().Enabled(slider), c.Preset == 0);
        }
        const auto calls = BeforeDiscovery(World().CallsSince(mark), 0);
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
        {
            // Only monitor 2, the one selected, may receive writes. Choosing Custom writes preset
            // 0 first and then each current gain.
            EXPECT_EQ(WritesOf(calls, monitor), monitor == 2 ? c.Expected : Writes{})
                << "monitor " << monitor;
        }
    }
}

// A page of the slider from a real click on its channel beside the thumb, then Home and End on
// the slider the click focused: each written to the monitor, whose range 0..100 shows the value
// unscaled.
TEST_F(PanelControls, MouseAndKeysOnASliderWriteWhatTheyMoveItTo)
{
    ASSERT_TRUE(Select(1));
    // Starting at 20 leaves the thumb well left of the click point at nine tenths of the track.
    Panel().MoveSlider(BrightnessSlider, 20);
    ASSERT_TRUE(WaitUntil([] { return Panel().Text(BrightnessValue) == L"20"; }));
    if (!Panel().Visible())
    {
        ASSERT_TRUE(instance->ShowFromTray());
    }
    // A real mouse click needs the panel in the foreground, so the test waits for that before
    // pressing.
    ASSERT_TRUE(WaitUntil([] { return Panel().Foreground(); }));

    // The last brightness write to monitor 1 since the mark must match. Earlier writes, such as
    // those from repeated paging, are allowed.
    const auto written = [](std::size_t mark, const std::string& expected) {
        return World().WaitForCalls(mark, [&](const Calls& calls) {
            const auto writes = WritesOf(BeforeDiscovery(calls, 0), 1);
            return !writes.empty() && writes.back() == expected;
        });
    };
    HWND bar = Panel().Control(BrightnessSlider);
    RECT rect{};
    ::GetWindowRect(bar, &rect);
    auto mark = World().Mark();
    {
        // Well right of the thumb at 20; the track bar pages while the button is held.
        HeldMouseButton press(
            {rect.left + (rect.right - rect.left) * 9 / 10, (rect.top + rect.bottom) / 2},
            MouseButton::Left);
        // The button stays down until the thumb has passed 20, then is released at the end of the
        // block.
        ASSERT_TRUE(WaitUntil([] { return Panel().SliderPosition(BrightnessSlider) > 20; }));
    }
    ASSERT_TRUE(instance->Settle());
    // The number of pages depends on how long the button was held, so the test only bounds the
    // position and then checks that the same value was shown and written.
    const int paged = Panel().SliderPosition(BrightnessSlider);
    EXPECT_GT(paged, 20);
    EXPECT_LT(paged, 100);
    EXPECT_EQ(Panel().Text(BrightnessValue), std::to_wstring(paged));
    EXPECT_TRUE(written(mark, "SetMonitorBrightness " + std::to_string(paged)))
        << Describe(World().CallsSince(mark));
    // The click must also focus the slider; otherwise the Home and End presses that follow would
    // go to another control.
    EXPECT_EQ(Panel().Focus(), bar) << "the click did not focus the slider";

    // Home and End move to the ends of the 0..100 range. The end value is written unscaled, so End
    // must write 100.
    for (const auto& [key, value] : {std::pair{WORD{VK_HOME}, 0}, std::pair{WORD{VK_END}, 100}})
    {
        SCOPED_TRACE(value);
        mark = World().Mark();
        PressKey(key);
        EXPECT_TRUE(
            WaitUntil([&] { return Panel().Text(BrightnessValue) == std::to_wstring(value); }));
        EXPECT_TRUE(written(mark, "SetMonitorBrightness " + std::to_string(value)))
            << Describe(World().CallsSince(mark));
    }
    ASSERT_TRUE(instance->Settle());
    const auto state = World().Current(1);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->Brightness, 100);
}

TEST_F(PanelControls, ResetAsksFirstAndRestoresOnlyTheSelectedMonitor)
{
    ASSERT_TRUE(Select(1));
    // 70 differs from the factory brightness of 20, so the shown value tells whether a reset
    // happened.
    Panel().MoveSlider(BrightnessSlider, 70);
    ASSERT_TRUE(WaitUntil([] { return Panel().Text(BrightnessValue) == L"70"; }));
    // No comes first, so the test sees that refusing writes nothing before Yes changes the
    // monitor.
    for (const wchar_t* answer : {L"No", L"Yes"})
    {
        SCOPED_TRACE(std::string(answer[0] == L'Y' ? "Yes" : "No"));
        // The box took the foreground on the previous pass, so the panel may be hidden and is
        // shown again.
        if (!Panel().Visible())
        {
            ASSERT_TRUE(instance->ShowFromTray());
        }
        const auto mark = World().Mark();
        ASSERT_TRUE(Panel().ClickControl(ResetButton));
        HWND box = nullptr;
        // The box is found by its title among this process's windows. The check does not rely on
        // the box having the focus.
        ASSERT_TRUE(WaitUntil([&] {
            return (box = FindProcessWindow(Panel().ProcessId(), L"Reset monitor settings?")) !=
                   nullptr;
        }));
        EXPECT_EQ(DialogText(box),
                  L"Are you sure you want to reset the monitor settings to manufacturer defaults?");
        ASSERT_TRUE(ClickDialogButton(box, answer));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
        ASSERT_TRUE(instance->Settle());
        const auto calls = BeforeDiscovery(World().CallsSince(mark), 0);
        const bool yes = answer[0] == L'Y';
        // Each restore call must appear exactly once, and only for monitor 1 after Yes; any other
        // count on any monitor fails.
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
            for (const char* restore :
                 {"RestoreMonitorFactoryDefaults", "RestoreMonitorFactoryColorDefaults"})
                EXPECT_EQ(CountCalls(calls, restore, monitor), yes && monitor == 1 ? 1u : 0u)
                    << restore << " of monitor " << monitor;
        // After No, the log since the mark must be empty: no write and no read either.
        if (!yes)
        {
            EXPECT_TRUE(calls.empty()) << Describe(calls);
        }
        // Reset: the panel reads the monitor's factory brightness, 20.
        EXPECT_EQ(Panel().Text(BrightnessValue), yes ? L"20" : L"70");
    }
    // After both answers the panel must be hidden, since the box took the foreground from it.
    EXPECT_FALSE(Panel().Visible()) << "the box took the foreground; the panel should hide";
}

// A monitor that drops off and comes back while the panel is open, as a DisplayPort monitor
// does when it sleeps and wakes: the monitor picked in the selector is renumbered, and the
// sliders and a confirmed reset must reach the monitor that the selector shows, no other.
TEST(MonitorsComeAndGo, WritesAndResetsReachTheMonitorTheSelectorShows)
{
    ASSERT_TRUE(HasThreeDisplays());
    ClearStorage();
    // The simulator reads this file to decide which connections are present, and the steps below
    // rewrite it.
    const fs::path connections =
        fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_WORK"))) / "come-and-go.txt";
    WriteFile(connections, "0 present\n");
    ::SetEnvironmentVariableW(L"KELVORA_SIM_CONNECTIONS", connections.c_str());
    const RunningInstance instance("come-and-go", "three_monitors.txt");
    ::SetEnvironmentVariableW(L"KELVORA_SIM_CONNECTIONS", nullptr);
    ASSERT_TRUE(instance.Ready());
    const PanelDriver& panel = instance.Panel;
    ASSERT_TRUE(instance.ShowFromTray());
    // Item 2 is chosen before any change, so the steps test how that selection is carried across
    // renumbering.
    panel.ChooseItem(MonitorSelector, 2);
    ASSERT_TRUE(WaitUntil([&] { return panel.SelectedIndex(MonitorSelector) == 2; }));
    ASSERT_TRUE(instance.Settle());

    const struct
    {
        const char* What;
        const char* Connections;
        // Shown is the scenario monitor the test expects to receive the writes after each step.
        int Shown; // the scenario's monitor that the selector shows afterwards, as "1: "
    } steps[] = {
        {"monitor 1 drops off", "0 absent\n", 1},
        {"monitor 1 comes back", "0 present\n", 0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.What);
        if (!panel.Visible())
        {
            ASSERT_TRUE(instance.ShowFromTray());
        }
        // The file is rewritten and then WM_DEVICECHANGE is sent with DBT_DEVNODES_CHANGED, so the
        // panel rediscovers against the new connections.
        WriteFile(connections, step.Connections);
        panel.SendDeviceChange(DBT_DEVNODES_CHANGED);
        ASSERT_TRUE(instance.Settle());
        const int selected = panel.SelectedIndex(MonitorSelector);
        ASSERT_GE(selected, 0);
        // In both steps the selected item's text starts with "1: ". Behind it is scenario monitor
        // 1 after the drop and monitor 0 after the return.
        EXPECT_EQ(panel.ItemText(MonitorSelector, selected).substr(0, 3), L"1: ");

        auto mark = instance.World.Mark();
        // Brightness 30 must reach exactly the monitor in Shown, once, and no other.
        panel.MoveSlider(BrightnessSlider, 30);
        ASSERT_TRUE(WaitUntil([&] { return panel.Text(BrightnessValue) == L"30"; }));
        ASSERT_TRUE(instance.Settle());
        auto calls = BeforeDiscovery(instance.World.CallsSince(mark), 0);
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
        {
            EXPECT_EQ(CountCalls(calls, "SetMonitorBrightness", monitor),
                      monitor == step.Shown ? 1u : 0u)
                << "monitor " << monitor << "\n"
                << Describe(calls);
        }

        mark = instance.World.Mark();
        ASSERT_TRUE(panel.ClickControl(ResetButton));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            return (box = FindProcessWindow(panel.ProcessId(), L"Reset monitor settings?")) !=
                   nullptr;
        }));
        // Yes is answered in both steps, so the reset must also reach only the monitor the
        // selector shows.
        ASSERT_TRUE(ClickDialogButton(box, L"Yes"));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
        ASSERT_TRUE(instance.Settle());
        calls = BeforeDiscovery(instance.World.CallsSince(mark), 0);
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
        {
            EXPECT_EQ(CountCalls(calls, "RestoreMonitorFactoryDefaults", monitor),
                      monitor == step.Shown ? 1u : 0u)
                << "monitor " << monitor << "\n"
                << Describe(calls);
        }
    }
    // At the end, the simulator must report no problems over the whole run.
    EXPECT_TRUE(instance.World.NoProblems());
}

// The wheel over a selector. Windows 10 and 11 give it to the control under the cursor, focused
// or not ("Scroll inactive windows"); Wine gives real input only to the focused one. So a
// focused selector gets a real turn, as both deliver it; and for the selector without the focus
// the message is put into the panel's queue at the cursor's position, as Windows routes it
// there: input is queued, never sent.
void TurnWheel(HWND control, int notches, bool realInput)
{
    // The control's centre is both where the mouse goes and the position the queued message
    // carries.
    const POINT at = CentreOf(control);
    if (realInput)
    {
        ASSERT_TRUE(TurnWheelAt(at, notches));
        return;
    }
    ASSERT_TRUE(MoveMouse(at));
    // The high word holds the signed delta and the low word no key flags. For example, -1 notch is
    // -120, stored as the WORD 0xFF88.
    const WPARAM wParam =
        MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA)));
    // Posted rather than sent, so it enters the panel's queue as real input does. lParam carries
    // the cursor's screen position.
    ASSERT_TRUE(::PostMessageW(control, WM_MOUSEWHEEL, wParam, MAKELPARAM(at.x, at.y)));
}

// A closed drop-down list turns a notch into the next or previous item: a scroll over the panel
// could switch a monitor to a dead input.
TEST_F(PanelControls, TheWheelLeavesAClosedSelectorAloneAndStillMovesAnOpenList)
{
    ASSERT_TRUE(Select(1));
    if (!Panel().Visible())
    {
        ASSERT_TRUE(instance->ShowFromTray());
    }
    // Each selector is tried focused with real input and unfocused with a queued message, one
    // notch up and one notch down.
    const int selectors[] = {MonitorSelector, InputSelector, TemperatureSelector};
    for (const int selector : selectors)
        for (const bool realInput : {true, false})
            for (const int notches : {1, -1})
            {
                SCOPED_TRACE("selector " + std::to_string(selector) +
                             (realInput ? " focused, real input " : " queued ") +
                             std::to_string(notches));
                HWND box = Panel().Control(selector);
                if (realInput)
                {
                    // Real input reaches only the focused control, so Tab moves the focus to the
                    // selector first.
                    ASSERT_TRUE(Panel().TabTo(selector));
                }
                // The list must be closed; an open list is covered separately below.
                ASSERT_EQ(SendAndWait(box, CB_GETDROPPEDSTATE, 0, 0), FALSE);
                const int before = Panel().SelectedIndex(selector);
                const auto mark = World().Mark();
                TurnWheel(box, notches, realInput);
                ASSERT_TRUE(instance->Settle());
                // A closed selector must keep its item, and the monitors must receive no call at
                // all.
                EXPECT_EQ(Panel().SelectedIndex(selector), before);
                const auto calls = BeforeDiscovery(World().CallsSince(mark), 0);
                EXPECT_TRUE(calls.empty()) << "the wheel reached the monitors:\n"
                                           << Describe(calls);
            }

    // Under Wine a notch moves an open list's selection; Windows may scroll the list instead.
    for (const int selector : selectors)
    {
        SCOPED_TRACE("open selector " + std::to_string(selector));
        // The click that opens the list needs the panel in the foreground, and the loop above may
        // have left it elsewhere.
        if (!Panel().Foreground())
        {
            ASSERT_TRUE(instance->ShowFromTray());
        }
        HWND box = Panel().Control(selector);
        ASSERT_TRUE(Panel().ClickControl(selector));
        ASSERT_TRUE(WaitUntil([&] { return SendAndWait(box, CB_GETDROPPEDSTATE, 0, 0) == TRUE; }));
        const int before = Panel().SelectedIndex(selector);
        // The top index is kept so that either effect counts as a move: a changed selection or a
        // scrolled list.
        const LRESULT top = SendAndWait(box, CB_GETTOPINDEX, 0, 0);
        // Queued at the box: under Wine a real turn does not reach an open list.
        TurnWheel(box, before > 0 ? 1 : -1, false);
        EXPECT_TRUE(WaitUntil([&] {
            return Panel().SelectedIndex(selector) != before ||
                   SendAndWait(box, CB_GETTOPINDEX, 0, 0) != top;
        })) << "the wheel did not move the open list";
        // The list is closed and the panel settles before the next selector, so its handling does
        // not overlap the next case.
        SendAndWait(box, CB_SHOWDROPDOWN, FALSE, 0);
        ASSERT_TRUE(instance->Settle());
    }
}

} // namespace
} // namespace kelvora::e2e
