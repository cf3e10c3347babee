#pragma once

namespace kelvora
{

// Fill MonitorApi from the system libraries. Each library is loaded from the system folder
// only, so a DLL planted beside the executable or in the current folder is never run.
void LoadDwmEntryPoints();                  // "dwmapi.dll"
void LoadDisplayConfigEntryPoints();        // "User32.dll": display configuration, DPI
void LoadMonitorConfigurationEntryPoints(); // "dxva2.dll"
void ReleaseEntryPointLibraries();

} // namespace kelvora
