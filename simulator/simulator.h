#pragma once

// A simulated world of displays and DDC/CI monitors, for tests and demonstrations. The monitor
// functions below have exactly the signatures of MonitorApiTable and operate on one global world,
// loaded from a scenario (the format is described in simulator/README.md).

#include "display/display_sources.h"
#include "display/monitor_api.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::simulator
{

// Replaces the whole world. On failure the world is empty (every monitor call fails) and error
// reads "<fileName>:<line>: <problem>".
[[nodiscard]] bool LoadScenario(std::string_view text, std::string_view fileName,
                                std::string& error);
[[nodiscard]] bool LoadScenarioFile(const std::string& path, std::string& error);

// Every dxva2 entry of the table, except those the scenario declares missing; the
// display-configuration and dwm entries stay null.
MonitorApiTable Api();

// The discovery seam, fed from the same scenario.
DisplaySources Sources();

// The HMONITOR-like value that Sources() reports for the scenario's display (0-based).
DisplayHandle DisplayMonitorHandle(int display);

struct CallRecord
{
    std::string Function;
    int Monitor = -1; // 0-based physical monitor of the scenario; -1 if the handle was unknown
    std::vector<std::int64_t> Arguments;
    bool Result = false;
};

const std::vector<CallRecord>& CallLog();
void ClearCallLog();
// Whether calls are kept in memory for CallLog (the default). The replacement dxva2.dll hands
// each to its file through the call hook and keeps none: a resident program would otherwise
// hold every call it ever made, and its working set would grow by them.
void KeepCallLog(bool keep);

// One line of the call log file: "<Function> monitor=<m> args=<a>,<b> result=<0|1>".
std::string FormatCallRecord(const CallRecord& record);

// Destroying an unknown or already destroyed physical-monitor handle.
const std::vector<std::string>& HandleErrors();

enum class FaultKind
{
    Always,
    Once,     // the first call fails, later ones succeed
    EveryNth, // calls Every, 2 * Every, ... fail
};

struct FaultRule
{
    std::string Function;
    int VcpCode = -1; // for the VCP functions: only this code; -1 for every call
    FaultKind Kind = FaultKind::Always;
    int Every = 1;
    int Calls = 0; // calls this rule has seen
};

// The values a monitor can change, in device units.
struct MonitorValues
{
    Dword Brightness = 50;
    Dword Contrast = 50;
    ColorTemperatureCode Preset = 3; // MC_COLOR_TEMPERATURE_6500K
    Dword Red = 50;
    Dword Green = 50;
    Dword Blue = 50;
    Dword Volume = 50;
    Dword Input = 0x0F; // DisplayPort 1
};

struct MonitorState
{
    int Display = 0; // 0-based display of the scenario it belongs to
    std::u16string Description = u"Generic PnP Monitor"; // PHYSICAL_MONITOR description

    Dword MinBrightness = 0, MaxBrightness = 100;
    Dword MinContrast = 0, MaxContrast = 100;
    Dword MaxRed = 100, MaxGreen = 100, MaxBlue = 100;
    bool VolumeSupported = true;
    Dword MaxVolume = 100;

    MonitorValues Current;  // what the monitor shows now
    MonitorValues Stored;   // what SaveCurrentMonitorSettings last stored
    MonitorValues Defaults; // the factory defaults

    // Quirks
    bool ZeroMaximum = false;     // the scenario may give a maximum of 0
    bool AboveMaximum = false;    // the scenario may give a current value above its maximum
    bool InputInHighByte = false; // VCP 0x60 reports the input code in the high byte
    bool IgnoresVolume = false;   // VCP 0x62 writes succeed but change nothing

    bool NeverAnswers = false; // every call fails after the latency
    bool Connected = true;     // false: discovery no longer finds it, its handles fail
    std::vector<FaultRule> Faults;
};

// The physical monitors of the scenario, in scenario order.
int MonitorCount();
MonitorState& Monitor(int index);

// Latency per call, in milliseconds.
struct Latency
{
    int Read = 0;
    int Write = 0;
    int Save = 0;
    int Restore = 0; // each of RestoreMonitorFactoryDefaults and ...ColorDefaults
};
inline constexpr Latency RealisticLatency{40, 50, 200, 3000};
Latency& CurrentLatency();

// Receives every pause; the default sleeps. An empty function restores the default.
void SetPauseHook(std::function<void(int milliseconds)> hook);

// Win32 error code of the last failed call (ERROR_CALL_NOT_IMPLEMENTED for a missing entry).
Dword LastError();

// The monitors' current and stored values as text, and back. LoadState leaves the world
// untouched on failure.
std::string SaveState();
[[nodiscard]] bool LoadState(std::string_view text, std::string& error);

// Changes which monitors are there while a process runs, as a user unplugs a cable or switches
// a monitor off: one line per monitor, "<monitor> present|absent|silent" (silent: connected, but
// every call fails as with never-answers). Unnamed monitors keep their state. All or nothing: on
// failure nothing changes and error reads "line <n>: <problem>".
[[nodiscard]] bool ApplyConnections(std::string_view text, std::string& error);

// Called after every call that changed a monitor's current or stored values.
void SetChangeHook(std::function<void()> hook);
// Called with every record as it is appended to the call log.
void SetCallHook(std::function<void(const CallRecord&)> hook);
// Maps an HMONITOR to a 0-based display of the scenario, or -1. The default recognises the
// values of DisplayMonitorHandle; the replacement dxva2.dll maps the platform's own.
void SetDisplayResolver(std::function<int(DisplayHandle)> resolver);
// The 0-based display whose scenario name is deviceName, or -1.
int FindDisplay(std::u16string_view deviceName);

// The dxva2 functions over the simulated world.
WinBool GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayHandle handle, Dword* count);
WinBool GetPhysicalMonitorsFromHMONITOR(DisplayHandle handle, Dword count,
                                        PhysicalMonitorRecord* monitors);
WinBool DestroyPhysicalMonitor(MonitorHandle handle);
WinBool GetMonitorBrightness(MonitorHandle handle, Dword* min, Dword* current, Dword* max);
WinBool SetMonitorBrightness(MonitorHandle handle, Dword value);
WinBool GetMonitorContrast(MonitorHandle handle, Dword* min, Dword* current, Dword* max);
WinBool SetMonitorContrast(MonitorHandle handle, Dword value);
WinBool GetMonitorColorTemperature(MonitorHandle handle, ColorTemperatureCode* code);
WinBool SetMonitorColorTemperature(MonitorHandle handle, ColorTemperatureCode code);
WinBool GetVCPFeatureAndVCPFeatureReply(MonitorHandle handle, std::uint8_t vcpCode, int* codeType,
                                        Dword* current, Dword* maximum);
WinBool SetVCPFeature(MonitorHandle handle, std::uint8_t vcpCode, Dword value);
WinBool RestoreMonitorFactoryDefaults(MonitorHandle handle);
WinBool RestoreMonitorFactoryColorDefaults(MonitorHandle handle);
WinBool SaveCurrentMonitorSettings(MonitorHandle handle);

} // namespace kelvora::simulator
