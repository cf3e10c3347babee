/*
 * Loads three system libraries into fixed, owned slots and resolves their exports by name into
 * MonitorApi's function pointers. SystemLoader is built once and decides how LoadSystemLibrary
 * finds a library: by search flag, or by full path under the system folder. An export that cannot
 * be found leaves its pointer null. ReleaseEntryPointLibraries clears the table before emptying
 * the slots, so no pointer outlives its module.
 */
#include "display/monitor_api_loader_win32.h"

#include "display/monitor_api.h"
#include "win32/system_win32.h"
#include "win32/unique_handle.h"

#include <windows.h>

#include <array>

namespace kelvora
{
namespace
{

// The portable types in MonitorApiTable must match the real exports' sizes for the casts in
// Resolve to call them correctly.
static_assert(sizeof(Dword) == sizeof(DWORD) && sizeof(WinBool) == sizeof(BOOL));
static_assert(sizeof(PhysicalMonitorRecord) == 264);

enum Library
{
    DwmLibrary,
    User32Library,
    Dxva2Library,
    LibraryCount
};

// One slot per library, indexed by Library; loading again replaces the slot's earlier module.
std::array<unique_module, LibraryCount> LoadedLibraries;

HMODULE LoadLibraryInto(Library which, const wchar_t* name)
{
    // A failed load stores null and returns it, so callers skip resolving.
    LoadedLibraries[which].reset(LoadSystemLibrary(name, SystemLoader()));
    return LoadedLibraries[which].get();
}

HMODULE SystemLoad(const wchar_t* file, DWORD flags)
{
    return ::LoadLibraryExW(file, nullptr, flags);
}

SystemLibraryLoader MakeSystemLoader()
{
    SystemLibraryLoader loader;
    // "If GetProcAddress succeeds, the LOAD_LIBRARY_SEARCH_* flags can be used with
    // LoadLibraryEx" (LoadLibraryExW, Remarks); Windows 7 without update KB2533623 fails the
    // call outright for them.
    loader.SearchFlagsKnown = FindSetDefaultDllDirectories() != nullptr;
    loader.SystemFolder = SystemFolder(::GetSystemDirectoryW);
    loader.Load = SystemLoad;
    return loader;
}

// GetProcAddress gives null for a missing export, so the entry becomes null and the feature
// needing it stays off; any earlier value is overwritten.
template <typename Function> void Resolve(HMODULE module, const char* name, Function& entry)
{
    // Through void(*)() so the compiler accepts the change of function type.
    entry =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

} // namespace

const SystemLibraryLoader& SystemLoader()
{
    // Built on first use only; later calls reuse the same answer.
    static const SystemLibraryLoader loader = MakeSystemLoader();
    return loader;
}

HMODULE LoadSystemLibrary(const wchar_t* name, const SystemLibraryLoader& loader)
{
    if (loader.SearchFlagsKnown)
        return loader.Load(name, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Never by bare name, which would search the program's folder first. The altered search
    // path looks for the library's own imports in its folder, not the program's.
    if (loader.SystemFolder.empty())
        return nullptr;
    std::wstring path = loader.SystemFolder;
    // A folder ending in system32 becomes system32\dxva2.dll; the separator is added only when
    // missing.
    if (path.back() != L'\\')
        path += L'\\';
    path += name;
    return loader.Load(path.c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
}

void LoadDwmEntryPoints()
{
    // When dwmapi.dll does not load, DwmGetWindowAttribute keeps its existing value, null at
    // start.
    if (HMODULE dwm = LoadLibraryInto(DwmLibrary, L"dwmapi.dll"))
        Resolve(dwm, "DwmGetWindowAttribute", MonitorApi.DwmGetWindowAttribute);
}

void LoadDisplayConfigEntryPoints()
{
    if (HMODULE user32 = LoadLibraryInto(User32Library, L"User32.dll"))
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
    // Without dxva2.dll all monitor-control entries keep their values, and SyncMonitorControls
    // returns early while its required pointers are null.
    HMODULE dxva2 = LoadLibraryInto(Dxva2Library, L"dxva2.dll");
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
    // Reset first so nothing can call into a module after it is emptied from its slot; callers
    // must not be inside an entry point at that time.
    MonitorApi = MonitorApiTable{};
    for (auto& library : LoadedLibraries)
        library.reset();
}

} // namespace kelvora
