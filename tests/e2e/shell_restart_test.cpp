// The shell that hosts the notification area restarts, as Explorer does after a crash or an
// update: the icon must come back through "TaskbarCreated", and a press on it must show the panel.
//
// Wine cannot restart its notification area inside a running desktop (measured with Wine 8.0:
// ending the explorer process behind "Wine System Tray" removes the tray, and a new
// "explorer.exe /desktop" finds the desktop taken and starts none). So the test leaves the
// program where a restarted shell leaves it: its icon removed from outside, then "TaskbarCreated"
// sent to every top-level window, as the new shell does once its notification area exists.

#include "running_instance.h"

#include <shellapi.h>

namespace kelvora::e2e
{
namespace
{

::testing::AssertionResult ShellRestarted(const PanelDriver& panel)
{
    // The program's icon: its panel window, identifier 0.
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = panel.Window();
    icon.uID = 0;
    if (!::Shell_NotifyIconW(NIM_DELETE, &icon))
        return ::testing::AssertionFailure() << "the icon could not be removed";
    if (!WaitUntil([] { return TrayIconCount() == 0; }))
        return ::testing::AssertionFailure() << "the icon stayed in the notification area";
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                          SMTO_ABORTIFHUNG, 10000, &answer);
    if (!WaitUntil([] { return TrayIconCount() == 1; }))
        return ::testing::AssertionFailure()
               << "the icon did not come back (" << TrayIconCount() << " icons)";
    return ::testing::AssertionSuccess();
}

TEST(ShellRestart, TheIconComesBackAndAPressOnItShowsThePanel)
{
    ASSERT_TRUE(HasThreeDisplays());
    ClearStorage();
    RunningInstance instance("shell-restart", "three_monitors.txt");
    ASSERT_TRUE(instance.Ready());
    ASSERT_TRUE(WaitUntil([] { return TrayIconCount() == 1; }));

    // Twice: the icon added again must itself survive the next restart.
    for (int restart = 1; restart <= 2; ++restart)
    {
        SCOPED_TRACE(restart);
        ASSERT_TRUE(ShellRestarted(instance.Panel));
        ASSERT_TRUE(instance.ShowFromTray());
        EXPECT_TRUE(WaitUntil([&] { return instance.Panel.Foreground(); }));
        const RECT work = PrimaryWorkArea();
        const RECT shown = instance.Panel.Rect();
        EXPECT_TRUE(shown.right <= work.right && shown.bottom <= work.bottom &&
                    shown.right > work.right - 50 && shown.bottom > work.bottom - 50)
            << "the panel is not in the bottom-right corner of the work area";
        ASSERT_TRUE(instance.Hide());
    }
    ASSERT_TRUE(instance.Process.EndSession());
    EXPECT_EQ(instance.Process.ExitCode(), 0u);
    EXPECT_TRUE(WaitUntil([] { return TrayIconCount() == 0; }));
}

} // namespace
} // namespace kelvora::e2e
