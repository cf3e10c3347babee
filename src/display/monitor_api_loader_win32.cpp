#include "display/monitor_api_loader_win32.h"

#include "display/monitor_api.h"
#include "win32/unique_handle.h"

#include <windows.h>

#include <array>

namespace kelvora
{
namespace
{

static_assert(sizeof(Dword) == sizeof(DWORD) && sizeof(WinBool) == sizeof(BOOL));
static_assert(sizeof(PhysicalMonitorRecord) == 264);

enum Library
{
    DwmLibrary,
    User32Library,
    Dxva2Library,
    LibraryCount
};

std::array<unique_module, LibraryCount> LoadedLibraries;

HMODULE LoadSystemLibrary(Library which, const wchar_t* name)
{
    LoadedLibraries[which].reset(::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    return LoadedLibraries[which].get();
}

template <typename Function> void Resolve(HMODULE module, const char* name, Function& entry)
{
    // Through void(*)() so the compiler accepts the change of function type.
    entry =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

} // namespace

void LoadDwmEntryPoints()
{
    if (HMODULE dwm = LoadSystemLibrary(DwmLibrary, L"dwmapi.dll"))
        Resolve(dwm, "DwmGetWindowAttribute", MonitorApi.DwmGetWindowAttribute);
}

void LoadDisplayConfigEntryPoints()
{
    if (HMODULE user32 = LoadSystemLibrary(User32Library, L"User32.dll"))
    {
        Resolve(user32, "GetDisplayConfigBufferSizes", MonitorApi.GetDisplayConfigBufferSizes);
        Resolve(user32, "DisplayConfigGetDeviceInfo", MonitorApi.DisplayConfigGetDeviceInfo);
        Resolve(user32, "QueryDisplayConfig", MonitorApi.QueryDisplayConfig);
        Resolve(user32, "PhysicalToLogicalPointForPerMonitorDPI",
                MonitorApi.PhysicalToLogicalPointForPerMonitorDPI);
    }
}

void LoadMonitorConfigurationEntryPoints()
{
    HMODULE dxva2 = LoadSystemLibrary(Dxva2Library, L"dxva2.dll");
    if (!dxva2)
        return;
    auto& api = MonitorApi;
    Resolve(dxva2, "GetNumberOfPhysicalMonitorsFromHMONITOR",
            api.GetNumberOfPhysicalMonitorsFromHMONITOR);
    Resolve(dxva2, "GetPhysicalMonitorsFromHMONITOR", api.GetPhysicalMonitorsFromHMONITOR);
    Resolve(dxva2, "DestroyPhysicalMonitor", api.DestroyPhysicalMonitor);
    Resolve(dxva2, "GetMonitorBrightness", api.GetMonitorBrightness);
    Resolve(dxva2, "SetMonitorBrightness", api.SetMonitorBrightness);
    Resolve(dxva2, "GetMonitorContrast", api.GetMonitorContrast);
    Resolve(dxva2, "SetMonitorContrast", api.SetMonitorContrast);
    Resolve(dxva2, "GetMonitorColorTemperature", api.GetMonitorColorTemperature);
    Resolve(dxva2, "SetMonitorColorTemperature", api.SetMonitorColorTemperature);
    Resolve(dxva2, "GetVCPFeatureAndVCPFeatureReply", api.GetVCPFeatureAndVCPFeatureReply);
    Resolve(dxva2, "SetVCPFeature", api.SetVCPFeature);
    Resolve(dxva2, "RestoreMonitorFactoryDefaults", api.RestoreMonitorFactoryDefaults);
    Resolve(dxva2, "RestoreMonitorFactoryColorDefaults", api.RestoreMonitorFactoryColorDefaults);
    Resolve(dxva2, "SaveCurrentMonitorSettings", api.SaveCurrentMonitorSettings);
}

void ReleaseEntryPointLibraries()
{
    MonitorApi = MonitorApiTable{};
    for (auto& library : LoadedLibraries)
        library.reset();
}

} // namespace kelvora
