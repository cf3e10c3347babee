#include "app/startup_win32.h"

#include "app/app_state.h"
#include "app/unique_handle.h"
#include "display/discovery.h"
#include "display/monitor_api_loader_win32.h"
#include "model/monitor_controls.h"

#include <windows.h>

namespace kelvora
{
namespace
{

constexpr wchar_t MutexName[] = L"kelvora";
constexpr wchar_t PanelClassName[] = L"KelvoraPanel";

unique_kernel_handle InstanceMutex;
unique_window PanelWindow;

LRESULT CALLBACK PanelWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_QUERYENDSESSION:
        QuitRequested = 1;
        ::PostMessageW(window, WM_NULL, 0, 0);
        return TRUE;
    case WM_CLOSE:
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// Returns false when another instance holds the mutex.
bool BecomeRunningInstance()
{
    InstanceMutex.reset(::CreateMutexW(nullptr, TRUE, MutexName));
    return !(InstanceMutex && ::GetLastError() == ERROR_ALREADY_EXISTS);
}

void CreateHiddenPanel(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = PanelWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = PanelClassName;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassExW(&windowClass);
    PanelWindow.reset(::CreateWindowExW(0, PanelClassName, L"Kelvora", WS_CAPTION | WS_THICKFRAME,
                                        0, 0, 176, 312, nullptr, nullptr, instance, nullptr));
}

// Returns false when this instance is to exit at once.
bool RunStartup(HINSTANCE instance)
{
    LoadMonitorConfigurationEntryPoints();
    DiscoverMonitors();
    if (!BecomeRunningInstance())
        return false;
    CreateHiddenPanel(instance);
    return true;
}

void RunEventLoop()
{
    MSG message;
    while (QuitRequested != 1 && ::GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void Shutdown()
{
    PanelWindow.reset();
    ReleaseEntryPointLibraries();
}

} // namespace

void RunApplication(HINSTANCE instance)
{
    LoadDwmEntryPoints();
    PhysicalMonitors.clear();
    LoadDisplayConfigEntryPoints();
    DisplayDevices.clear();
    DisplayMonitors.clear();
    MonitorSettings.clear();
    if (RunStartup(instance))
        RunEventLoop();
    Shutdown();
}

} // namespace kelvora
