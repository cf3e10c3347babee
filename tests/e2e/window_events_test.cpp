// What the running program does with the tray icon, the hot key, deactivation, close requests,
// device changes, the re-created taskbar and the end of the log-on.

#include "running_instance.h"

#include <dbt.h>

namespace kelvora::e2e
{
namespace
{

class WindowEvents : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ClearStorage();
        instance = std::make_unique<RunningInstance>("window-events", "three_monitors.txt");
    }
    static void TearDownTestSuite() { instance.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(HasThreeDisplays());
        ASSERT_TRUE(instance->Ready());
        if (Panel().Visible())
        {
            ASSERT_TRUE(instance->Hide());
        }
    }

    static const PanelDriver& Panel() { return instance->Panel; }

    // Under Wine a cursor move reaches the program through the X server, and motion events
    // still queued for the program can put the cursor back where it was. The move holds once
    // the program has handled its pending events and the cursor is still there.
    static ::testing::AssertionResult MoveCursor(POINT target)
    {
        const auto there = [&] {
            POINT now{};
            return ::GetCursorPos(&now) && now.x == target.x && now.y == target.y;
        };
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (!::SetCursorPos(target.x, target.y) || !WaitUntil(there))
                continue;
            if (auto settled = instance->Settle(); !settled)
                return settled;
            if (there())
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the cursor did not stay at " << target.x << ", " << target.y;
    }
    static const SimulatedWorld& World() { return instance->World; }

    static inline std::unique_ptr<RunningInstance> instance;
};

bool HasMenuWindow(DWORD processId)
{
    for (HWND window : VisibleWindows(processId))
        if (ClassName(window) == L"#32768")
            return true;
    return false;
}

// Nothing but the click itself may reach the program before the panel shows: the notification
// area sends the icon's callback, and a loop that waits only for posted messages sits on it.
TEST_F(WindowEvents, ARealClickOnTheTrayIconShowsThePanelAtOnceInTheCornerOfThePrimaryWorkArea)
{
    const struct
    {
        const char* Name;
        MouseButton Button;
        int Clicks;
    } cases[] = {
        {"left button", MouseButton::Left, 1},
        {"right button", MouseButton::Right, 1},
        {"left double-click", MouseButton::Left, 2},
        {"right double-click", MouseButton::Right, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(ClickTrayIcon(c.Button, c.Clicks)) << TrayIconCount() << " tray icons";
        ASSERT_TRUE(WaitUntil([] { return Panel().Visible(); }));
        const RECT panel = Panel().Rect();
        const RECT area = PrimaryWorkArea();
        EXPECT_EQ(panel.right, area.right);
        EXPECT_EQ(panel.bottom, area.bottom);
        EXPECT_TRUE(Panel().Topmost());
        EXPECT_TRUE(WaitUntil([] { return Panel().Foreground(); }));
        EXPECT_FALSE(HasMenuWindow(Panel().ProcessId())) << "a tray press opened a menu";
        ASSERT_TRUE(instance->Hide());
    }
}

TEST_F(WindowEvents, TrayPressOnTheShownPanelChangesNothing)
{
    ASSERT_TRUE(MoveCursor({500, 400}));
    Panel().PostHotKey(0);
    ASSERT_TRUE(WaitUntil([] { return Panel().Visible() && Panel().Rect().left == 480; }));
    const RECT before = Panel().Rect();
    const auto mark = World().Mark();

    // Sent as the notification area sends them; a real click would first take the foreground
    // and so hide the panel.
    Panel().SendTrayCallback(WM_LBUTTONDOWN);
    Panel().SendTrayCallback(WM_RBUTTONDOWN);
    ASSERT_TRUE(instance->Settle());

    const RECT after = Panel().Rect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_TRUE(Panel().Visible());
    const auto calls = BeforeDiscovery(World().CallsSince(mark), 0);
    EXPECT_TRUE(calls.empty()) << "the presses talked to the monitors:\n" << Describe(calls);
}

// Windows may refuse the panel the foreground when a press or the hot key shows it (another
// program holds the foreground lock, a menu elsewhere is open); it is then visible and topmost
// but not active, and no deactivation will ever hide it. Wine never refuses, so the panel is
// shown here from outside without activation, as such a refusal leaves it.
TEST_F(WindowEvents, ATrayPressActivatesAPanelShownWithoutTheForegroundAndAClickElsewhereHidesIt)
{
    HelperWindow other;
    ASSERT_TRUE(other.Activate());
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == other.Window(); }));
    // The hidden panel may still have been the active window: its deactivation is handled first.
    ASSERT_TRUE(instance->Settle());
    // Clear of the helper window and of the notification area, where the clicks below go.
    ASSERT_TRUE(::SetWindowPos(Panel().Window(), HWND_TOPMOST, 700, 300, 0, 0,
                               SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE));
    ASSERT_TRUE(instance->Settle());
    ASSERT_TRUE(Panel().Visible());
    ASSERT_FALSE(Panel().Foreground());
    const RECT before = Panel().Rect();

    ASSERT_TRUE(ClickTrayIcon()) << TrayIconCount() << " tray icons";
    EXPECT_TRUE(WaitUntil([] { return Panel().Foreground(); }))
        << "the press left the panel shown without the foreground";
    EXPECT_EQ(Panel().Rect().left, before.left) << "the press moved the shown panel";
    EXPECT_EQ(Panel().Rect().top, before.top);

    // Active now, the panel hides on deactivation. Under Wine the notification area's own
    // activation by the click may still arrive after the press and hide it first (as the README
    // says of presses on the shown panel); either way it must end hidden, which a panel that
    // never became active does not.
    ASSERT_TRUE(ClickAt(CentreOf(other.Window())));
    EXPECT_TRUE(WaitUntil([] { return !Panel().Visible(); }))
        << "a click on another window left the panel shown";
    ASSERT_TRUE(instance->Settle());
    EXPECT_FALSE(Panel().Visible());
}

TEST_F(WindowEvents, OtherMouseInputOnTheTrayIconAndLoneDoubleClicksDoNothing)
{
    HWND icon = TrayIconWindow();
    ASSERT_TRUE(icon) << TrayIconCount() << " tray icons";
    const POINT centre = CentreOf(icon);
    const struct
    {
        const char* Name;
        std::function<bool()> Act;
    } cases[] = {
        {"a middle click", [&] { return ClickAt(centre, MouseButton::Middle); }},
        {"a move over the icon",
         [&] {
             return MoveMouse({centre.x - 2, centre.y}) && MoveMouse(centre);
         }},
        // A real double-click always follows its first press, which shows the panel.
        {"a left double-click alone",
         [] {
             Panel().SendTrayCallback(WM_LBUTTONDBLCLK);
             return true;
         }},
        {"a right double-click alone",
         [] {
             Panel().SendTrayCallback(WM_RBUTTONDBLCLK);
             return true;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Act());
        ASSERT_TRUE(instance->Settle());
        EXPECT_FALSE(Panel().Visible());
    }
}

TEST_F(WindowEvents, DeactivationAndCloseRequestsHideThePanelAtOnceAndTheProgramRunsOn)
{
    HelperWindow other;
    const struct
    {
        const char* Name;
        std::function<void()> Act;
    } cases[] = {
        {"another window activated",
         [&] {
             EXPECT_TRUE(other.Activate());
             EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == other.Window(); }));
         }},
        {"close sent by another program", [] { Panel().SendClose(); }},
        // On a slider: Wine's drop-down selector keeps every Alt key to itself.
        {"Alt+F4",
         [] {
             ASSERT_TRUE(Panel().TabTo(BrightnessSlider));
             PressKeys({VK_MENU, VK_F4});
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(instance->ShowFromTray());
        ASSERT_TRUE(WaitUntil([] { return Panel().Foreground(); }));
        c.Act();
        EXPECT_TRUE(WaitUntil([] { return !Panel().Visible(); }));
        ASSERT_TRUE(instance->Settle()) << "the program ended";
        EXPECT_EQ(TrayIconCount(), 1);
    }
}

TEST_F(WindowEvents, HotKeyShowsThePanelAtTheCursorAndReadsTheMonitorEachTime)
{
    // The second press finds the panel shown and well within ten seconds of the first.
    for (const POINT cursor : {POINT{600, 500}, POINT{900, 700}})
    {
        SCOPED_TRACE(cursor.x);
        ASSERT_TRUE(MoveCursor(cursor));
        const auto mark = World().Mark();
        PressKeys({VK_LWIN, VK_F3});
        EXPECT_TRUE(WaitUntil([&] {
            const RECT panel = Panel().Rect();
            return Panel().Visible() && panel.left == cursor.x - 20 && panel.top == cursor.y - 60;
        })) << "panel at "
            << Panel().Rect().left << ", " << Panel().Rect().top;
        EXPECT_TRUE(Panel().Topmost());
        EXPECT_TRUE(WaitUntil([] { return Panel().Foreground(); }));
        EXPECT_TRUE(World().WaitForCalls(mark,
                                         [](const Calls& calls) {
                                             return HasCall(calls, "GetMonitorBrightness", 0) &&
                                                    HasCall(calls, "GetMonitorContrast", 0);
                                         }))
            << "the hot key did not read the monitor:\n"
            << Describe(World().CallsSince(mark));
    }
}

TEST_F(WindowEvents, HotKeysOtherThanTheProgramsOwnDoNothing)
{
    const auto mark = World().Mark();
    for (WPARAM id : {1, 2, 0xBFFF})
        Panel().PostHotKey(id);
    ASSERT_TRUE(instance->Settle());
    EXPECT_FALSE(Panel().Visible());
    const auto calls = BeforeDiscovery(World().CallsSince(mark), 0);
    EXPECT_TRUE(calls.empty()) << Describe(calls);
}

TEST_F(WindowEvents, DeviceNodesChangedRediscoversTheMonitorsAndRefreshesThePanel)
{
    const auto mark = World().Mark();
    Panel().SendDeviceChange(DBT_DEVNODES_CHANGED);
    // Every monitor read in full, the selected one once more with every monitor asked to save.
    EXPECT_TRUE(World().WaitForCalls(mark, [](const Calls& calls) {
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
            if (!HasCall(calls, "GetMonitorContrast", monitor) ||
                !HasCall(calls, "SaveCurrentMonitorSettings", monitor))
                return false;
        return CountCalls(calls, "GetMonitorBrightness", 0) == 2;
    })) << Describe(World().CallsSince(mark));
    const auto calls = World().CallsSince(mark);
    EXPECT_EQ(CountCalls(calls, "DestroyPhysicalMonitor"), 3u) << "the old handles stay open";
    EXPECT_EQ(CountCalls(calls, "GetPhysicalMonitorsFromHMONITOR"), 3u);
    EXPECT_TRUE(World().NoProblems());
}

TEST_F(WindowEvents, OtherDeviceChangesAreIgnored)
{
    const auto mark = World().Mark();
    for (int event :
         {DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE, DBT_CONFIGCHANGED, DBT_DEVNODES_CHANGED + 1})
        Panel().SendDeviceChange(event);
    ASSERT_TRUE(instance->Settle());
    const auto calls = World().CallsSince(mark);
    EXPECT_TRUE(BeforeDiscovery(calls, 0).empty()) << Describe(calls);
    EXPECT_EQ(CountCalls(calls, "GetPhysicalMonitorsFromHMONITOR"), 3u)
        << "more than the one rediscovery of the final DBT_DEVNODES_CHANGED:\n"
        << Describe(calls);
}

TEST_F(WindowEvents, ARecreatedTaskbarLeavesTheProgramRunningWithAWorkingTrayIcon)
{
    ASSERT_EQ(TrayIconCount(), 1);
    Panel().SendTaskbarCreated();
    ASSERT_TRUE(instance->Settle());
    EXPECT_TRUE(instance->Process.Running());
    // Added again in place of the old one, not beside it.
    EXPECT_TRUE(WaitUntil([] { return TrayIconCount() == 1; }));
    EXPECT_TRUE(instance->ShowFromTray());
}

TEST(Shutdown, QuitAndTheEndOfTheLogOnEndTheProgramWithExitCodeZero)
{
    ClearStorage();
    for (bool endSession : {false, true})
    {
        SCOPED_TRACE(endSession ? "end of the log-on" : "Quit");
        RunningInstance instance("shutdown", "three_monitors.txt");
        ASSERT_TRUE(instance.Ready());
        if (endSession)
        {
            ASSERT_TRUE(instance.ShowFromTray());
            EXPECT_EQ(instance.Panel.QueryEndSession(), TRUE);
        }
        else
        {
            instance.Panel.ChooseMenuItem(MenuQuit);
        }
        // A dialog would keep the process alive.
        ASSERT_TRUE(instance.Process.WaitForExit()) << "kelvora.exe kept running";
        EXPECT_EQ(instance.Process.ExitCode(), 0u);
    }
}

} // namespace
} // namespace kelvora::e2e
