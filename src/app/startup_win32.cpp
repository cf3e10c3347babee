#include "app/startup_win32.h"

#include "app/app_state.h"
#include "app/event_loop_win32.h"
#include "app/placement_win32.h"
#include "app/tray_icon_win32.h"
#include "display/discovery.h"
#include "display/display_sources_win32.h"
#include "display/monitor_api_loader_win32.h"
#include "model/monitor_controls.h"
#include "panel/menu_commands.h"
#include "panel/panel_layout.h"
#include "panel/panel_refresh.h"
#include "panel/panel_state.h"
#include "panel/panel_window_win32.h"
#include "profiles/command_line_actions.h"
#include "profiles/storage_folders.h"
#include "win32/fonts_win32.h"
#include "win32/wide_string.h"

#include <windows.h>

namespace kelvora
{
namespace
{

constexpr wchar_t MutexName[] = L"kelvora";

void KeepPanelInWorkArea(HWND window)
{
    KeepWindowInWorkArea(window, nullptr, nullptr);
}

void RequestQuit()
{
    QuitRequested = 1;
}

bool NamesNothing(const std::u16string& path)
{
    return ::GetFileAttributesW(Wide(path)) == INVALID_FILE_ATTRIBUTES;
}

// False when another instance is running. The mutex is never closed: the running instance holds
// it until the process ends.
bool BecomeRunningInstance()
{
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, MutexName);
    return !(mutex && ::GetLastError() == ERROR_ALREADY_EXISTS);
}

void ShowHelpOnFirstRun(PanelView& view)
{
    const std::u16string marker = FirstRunMarkerPath();
    if (!marker.empty())
    {
        // A folder of that name counts as a marker too.
        if (!NamesNothing(marker))
            return;
        TouchFile(marker);
    }
    ShowHelp(view);
}

// False when this instance is to shut down at once.
bool RunStartup()
{
    StartMillisecondClock();
    ResolveProfileFolders();
    CreateProfileFolders();
    LoadMonitorConfigurationEntryPoints();
    UseWin32DisplaySources();
    DiscoverMonitors();
    RunCommandLineActions();
    if (!BecomeRunningInstance())
        return false;

    StartQueueingPanelEvents();
    if (!CreatePanel(0, 0, PanelWidth, CollapsedHeight, {KeepPanelInWorkArea, RequestQuit}))
        return false;
    HWND panel = PanelWindow.get();
    PanelView& view = PanelWindowView();
    SetSliderPageSizes(view);
    FillInputSelector(view);
    BuildMenu(view);
    FillTemperatureSelector(view);
    FillMonitorSelector(view);
    DecodeTrayIconPicture();
    AddTrayIcon(panel);
    InstallPanelWindowCallback(PanelWindowCallback);
    // Held down, the key would repeat, and every repeat is a forced refresh with monitor traffic.
    ::RegisterHotKey(panel, HotKeyId, MOD_WIN | MOD_NOREPEAT, VK_F3);
    TaskbarCreatedMessage = ::RegisterWindowMessageW(L"TaskbarCreated");
    ShowHelpOnFirstRun(view);
    return true;
}

void Shutdown()
{
    RemoveTrayIcon();
    TrayIconPicture.reset();
    // The handles belong to dxva2.dll, so they go before it.
    ReleasePhysicalMonitors();
    ReleaseEntryPointLibraries();
    DestroyPanel();
    DestroyPanelFonts();
}

} // namespace

void RunApplication()
{
    LoadDwmEntryPoints();
    PhysicalMonitors.clear();
    LoadDisplayConfigEntryPoints();
    DisplayDevices.clear();
    DisplayMonitors.clear();
    CreatePanelFonts();
    MonitorSettings.clear();
    if (RunStartup())
        RunEventLoop();
    Shutdown();
}

} // namespace kelvora
