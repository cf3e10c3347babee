// Keys on the shown panel: Escape never quits and Enter never opens the storage folder, as a
// dialog's keyboard handling would have them do (IDCANCEL and IDOK are also menu items).

#include "running_instance.h"

namespace kelvora::e2e
{
namespace
{

// One program instance serves every test in the suite, started on emptied storage; SetUp stops
// each test early when that instance is not ready or has already ended.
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

// The ids in now that are not in before: before {4, 9} and now {4, 9, 12} give {12}.
std::set<DWORD> NewProcesses(const std::set<DWORD>& before, const std::set<DWORD>& now)
{
    std::set<DWORD> added;
    for (DWORD id : now)
        if (!before.contains(id))
            added.insert(id);
    return added;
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
    // Two keys on three targets make six cases, all on the same running instance.
    for (const WORD key : {WORD{VK_ESCAPE}, WORD{VK_RETURN}})
        for (const auto& target : targets)
        {
            SCOPED_TRACE(std::string(key == VK_ESCAPE ? "Escape on " : "Enter on ") +
                         target.Target);
            // An earlier case may have left the panel hidden, and real keys reach only the window
            // with the focus, so the panel is shown, brought to the foreground and tabbed to
            // first.
            if (!panel.Visible())
            {
                ASSERT_TRUE(instance->ShowFromTray());
            }
            ASSERT_TRUE(WaitUntil([&] { return panel.Foreground(); }));
            ASSERT_TRUE(panel.TabTo(target.Control));
            // Taken just before the key, so only explorer processes it started count as new.
            const auto explorers = ProcessIds(L"explorer.exe");
            PressKey(key);
            ASSERT_TRUE(instance->Settle()) << "the key ended the program";
            const auto started = NewProcesses(explorers, ProcessIds(L"explorer.exe"));
            EXPECT_TRUE(started.empty()) << "the key opened the storage folder";
            // Each new explorer is ended so that it cannot count in later cases or tests.
            for (DWORD id : started)
                EndProcess(id);
            for (HWND window : VisibleWindows(instance->Process.Id()))
            {
                EXPECT_EQ(window, panel.Window())
                    << "the key opened a window titled \"" << WindowText(window) << "\"";
            }
        }
}

// The check above would pass if the folder could not be opened at all.
TEST_F(Keyboard, BrowseStorageFromTheMenuDoesOpenTheStorageFolder)
{
    const auto explorers = ProcessIds(L"explorer.exe");
    instance->Panel.ChooseMenuItem(MenuBrowseStorage);
    std::set<DWORD> started;
    // Polled until a new explorer appears, since the menu choice is posted and acted on later.
    EXPECT_TRUE(WaitUntil([&] {
        started = NewProcesses(explorers, ProcessIds(L"explorer.exe"));
        return !started.empty();
    })) << "no explorer.exe was started";
    for (DWORD id : started)
        EndProcess(id);
}

} // namespace
} // namespace kelvora::e2e
