// Keys on the shown panel: Escape never quits and Enter never opens the storage folder, as a
// dialog's keyboard handling would have them do (IDCANCEL and IDOK are also menu items).

#include "running_instance.h"

namespace kelvora::e2e
{
namespace
{

class Keyboard : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ClearStorage();
        instance = std::make_unique<RunningInstance>("keyboard", "three_monitors.txt");
    }
    static void TearDownTestSuite() { instance.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(instance->Ready());
        ASSERT_TRUE(instance->Process.Running());
    }

    static inline std::unique_ptr<RunningInstance> instance;
};

std::set<DWORD> NewProcesses(const std::set<DWORD>& before, const std::set<DWORD>& now)
{
    std::set<DWORD> added;
    for (DWORD id : now)
        if (!before.contains(id))
            added.insert(id);
    return added;
}

// Real Tab presses until the control has the focus.
::testing::AssertionResult TabTo(const PanelDriver& panel, HWND control)
{
    for (int press = 0; press < 30 && panel.Focus() != control; ++press)
    {
        const HWND before = panel.Focus();
        PressKey(VK_TAB);
        if (!WaitUntil([&] { return panel.Focus() != before; }))
            return ::testing::AssertionFailure() << "Tab did not move the focus";
    }
    if (panel.Focus() != control)
        return ::testing::AssertionFailure() << "Tab never reached the control";
    return ::testing::AssertionSuccess();
}

TEST_F(Keyboard, EscapeNeverQuitsAndEnterNeverOpensTheStorageFolder)
{
    const auto& panel = instance->Panel;
    const struct
    {
        const char* Target;
        int Control;
    } targets[] = {
        {"the monitor selector", MonitorSelector},
        {"the brightness slider", BrightnessSlider},
        {"the reset button", ResetButton},
    };
    for (const WORD key : {WORD{VK_ESCAPE}, WORD{VK_RETURN}})
        for (const auto& target : targets)
        {
            SCOPED_TRACE(std::string(key == VK_ESCAPE ? "Escape on " : "Enter on ") +
                         target.Target);
            if (!panel.Visible())
            {
                ASSERT_TRUE(instance->ShowFromTray());
            }
            ASSERT_TRUE(WaitUntil([&] { return panel.Foreground(); }));
            ASSERT_TRUE(TabTo(panel, panel.Control(target.Control)));
            const auto explorers = ProcessIds(L"explorer.exe");
            PressKey(key);
            ASSERT_TRUE(instance->Settle()) << "the key ended the program";
            const auto started = NewProcesses(explorers, ProcessIds(L"explorer.exe"));
            EXPECT_TRUE(started.empty()) << "the key opened the storage folder";
            for (DWORD id : started)
                EndProcess(id);
            for (HWND window : VisibleWindows(instance->Process.Id()))
            {
                EXPECT_EQ(window, panel.Window())
                    << "the key opened a window titled \"" << WindowText(window) << "\"";
            }
        }
}

// Windows hides focus rectangles until the keyboard is used; a Tab that moves the focus shows
// them, as a dialog does.
TEST_F(Keyboard, TabShowsTheFocusRectangles)
{
    const auto& panel = instance->Panel;
    if (!panel.Visible())
    {
        ASSERT_TRUE(instance->ShowFromTray());
    }
    ASSERT_TRUE(WaitUntil([&] { return panel.Foreground(); }));
    const auto hidden = [&](HWND window) {
        return (SendAndWait(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
    };
    // The state Windows gives a window that the mouse brought up.
    SendAndWait(panel.Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    ASSERT_TRUE(WaitUntil([&] { return hidden(panel.Window()); }));
    const HWND before = panel.Focus();
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return panel.Focus() != before; }));
    EXPECT_TRUE(WaitUntil([&] { return !hidden(panel.Window()) && !hidden(panel.Focus()); }));
}

// The check above would pass if the folder could not be opened at all.
TEST_F(Keyboard, BrowseStorageFromTheMenuDoesOpenTheStorageFolder)
{
    const auto explorers = ProcessIds(L"explorer.exe");
    instance->Panel.ChooseMenuItem(MenuBrowseStorage);
    std::set<DWORD> started;
    EXPECT_TRUE(WaitUntil([&] {
        started = NewProcesses(explorers, ProcessIds(L"explorer.exe"));
        return !started.empty();
    })) << "no explorer.exe was started";
    for (DWORD id : started)
        EndProcess(id);
}

} // namespace
} // namespace kelvora::e2e
