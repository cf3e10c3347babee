#pragma once

#include <cstdint>

namespace kelvora
{

// Portable spellings of the platform types in the entry points below. On 64-bit Windows they
// have the size and layout of HANDLE/HMONITOR, DWORD, BOOL, BYTE, LONG and MC_COLOR_TEMPERATURE.
using MonitorHandle = void*; // physical-monitor HANDLE
using DisplayHandle = void*; // HMONITOR
using Dword = std::uint32_t;
using WinBool = int;
using ColorTemperatureCode = int;

// PHYSICAL_MONITOR: a handle followed by a 128-character description.
struct PhysicalMonitorRecord
{
    MonitorHandle hPhysicalMonitor;
    char16_t szPhysicalMonitorDescription[128];
};

// Entry points resolved by name at run time; an entry that could not be found stays null and
// turns off what needs it. Native tests fill the table with the in-process simulator.
struct MonitorApiTable
{
    // "dxva2.dll"
    WinBool (*GetNumberOfPhysicalMonitorsFromHMONITOR)(DisplayHandle, Dword* count) = nullptr;
    WinBool (*GetPhysicalMonitorsFromHMONITOR)(DisplayHandle, Dword count,
                                               PhysicalMonitorRecord* monitors) = nullptr;
    WinBool (*DestroyPhysicalMonitor)(MonitorHandle) = nullptr;
    WinBool (*GetMonitorBrightness)(MonitorHandle, Dword* min, Dword* current,
                                    Dword* max) = nullptr;
    WinBool (*SetMonitorBrightness)(MonitorHandle, Dword value) = nullptr;
    WinBool (*GetMonitorContrast)(MonitorHandle, Dword* min, Dword* current, Dword* max) = nullptr;
    WinBool (*SetMonitorContrast)(MonitorHandle, Dword value) = nullptr;
    WinBool (*GetMonitorColorTemperature)(MonitorHandle, ColorTemperatureCode* code) = nullptr;
    WinBool (*SetMonitorColorTemperature)(MonitorHandle, ColorTemperatureCode code) = nullptr;
    WinBool (*GetVCPFeatureAndVCPFeatureReply)(MonitorHandle, std::uint8_t vcpCode, int* codeType,
                                               Dword* current, Dword* maximum) = nullptr;
    WinBool (*SetVCPFeature)(MonitorHandle, std::uint8_t vcpCode, Dword value) = nullptr;
    WinBool (*RestoreMonitorFactoryDefaults)(MonitorHandle) = nullptr;
    WinBool (*RestoreMonitorFactoryColorDefaults)(MonitorHandle) = nullptr;
    WinBool (*SaveCurrentMonitorSettings)(MonitorHandle) = nullptr;

    // "User32.dll" display configuration; the structures are the platform's own, so only the
    // Win32 side of discovery calls these.
    std::int32_t (*GetDisplayConfigBufferSizes)(std::uint32_t flags, std::uint32_t* pathCount,
                                                std::uint32_t* modeCount) = nullptr;
    std::int32_t (*QueryDisplayConfig)(std::uint32_t flags, std::uint32_t* pathCount, void* paths,
                                       std::uint32_t* modeCount, void* modes,
                                       void* currentTopologyId) = nullptr;
    std::int32_t (*DisplayConfigGetDeviceInfo)(void* requestPacket) = nullptr;
    // "User32.dll" from Windows 8.1; the point is a POINT.
    WinBool (*PhysicalToLogicalPointForPerMonitorDPI)(void* window, void* point) = nullptr;

    // "dwmapi.dll"; returns an HRESULT.
    std::int32_t (*DwmGetWindowAttribute)(void* window, Dword attribute, void* value,
                                          Dword size) = nullptr;
};

extern MonitorApiTable MonitorApi;

} // namespace kelvora
