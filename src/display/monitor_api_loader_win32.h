#pragma once

#include <windows.h>

#include <string>

namespace kelvora
{

// Fill MonitorApi from the system libraries. Each library is loaded from the system folder
// only, so a DLL planted beside the executable or in the current folder is never run.
void LoadDwmEntryPoints();                  // "dwmapi.dll"
void LoadDisplayConfigEntryPoints();        // "User32.dll": display configuration, DPI
void LoadMonitorConfigurationEntryPoints(); // "dxva2.dll"
void ReleaseEntryPointLibraries();

// What loading a system library depends on; tests pass a fake.
struct SystemLibraryLoader
{
    bool SearchFlagsKnown = false; // LoadLibraryExW takes LOAD_LIBRARY_SEARCH_* flags
    std::wstring SystemFolder;     // GetSystemDirectoryW; empty when that failed
    HMODULE (*Load)(const wchar_t* file, DWORD flags) = nullptr; // LoadLibraryExW
};

const SystemLibraryLoader& SystemLoader();

// Loads `name` from the system folder and nowhere else; null when that fails.
HMODULE LoadSystemLibrary(const wchar_t* name, const SystemLibraryLoader& loader);

} // namespace kelvora
