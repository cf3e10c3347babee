/*
 * Simulates the platform's physical-monitor and display-enumeration calls over a scenario world
 * that LoadScenario parses into shared global state, with no locking. A display handle is
 * arithmetic on the display index, while physical-monitor handles come from an ever-growing
 * counter and are tracked in Handles until destroyed. Every call on a physical-monitor handle runs
 * through Enter, which checks the missing-function set and the handle, pays the latency, and
 * applies silence and fault rules. Every exported call then ends in Finish, which sets the last
 * error, logs the call and runs the call hook; FinishChange also runs the change hook after a
 * success. Monitor values can be saved and restored as text, and connections can be changed
 * between calls.
 */
#include "simulator/simulator.h"
#include "simulator/world.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace kelvora::simulator
{
namespace
{

// Win32 error codes the platform's functions leave behind.
constexpr Dword ErrorInvalidHandle = 6;
constexpr Dword ErrorInvalidParameter = 87;
constexpr Dword ErrorCallNotImplemented = 120;
constexpr Dword ErrorNoAnswer = 0xC0262582;        // ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA
constexpr Dword ErrorVcpNotSupported = 0xC0262584; // ERROR_GRAPHICS_DDCCI_VCP_NOT_SUPPORTED
constexpr Dword ErrorInvalidData = 0xC0262585;     // ERROR_GRAPHICS_DDCCI_INVALID_DATA

// Every successful VCP read reports this as its code type.
constexpr int MonitorCodeSetParameter = 1; // MC_SET_PARAMETER
// Display d maps to DisplayHandleBase + d * DisplayHandleStep, e.g. display 2 is 0x7D020;
// DefaultResolver inverts this.
constexpr std::uintptr_t DisplayHandleBase = 0x7D000;
constexpr std::uintptr_t DisplayHandleStep = 0x10;

// One handle handed out by GetPhysicalMonitorsFromHMONITOR. Destroyed is set instead of erasing
// the entry, so a second destroy can be told apart from an unknown handle.
struct HandleEntry
{
    int Monitor = -1;
    bool Destroyed = false;
};

// Read and changed directly by every function below.
detail::World TheWorld;
// Keyed by handle value; entries outlive DestroyPhysicalMonitor and are dropped only by
// LoadScenario.
std::map<std::uintptr_t, HandleEntry> Handles;
// Never reset, so that a handle of an earlier world is never mistaken for a new one.
std::uintptr_t NextHandle = 0x1000;
// Appended by Finish only while KeepCalls is set.
std::vector<CallRecord> Calls;
bool KeepCalls = true;
// Messages from bad DestroyPhysicalMonitor calls, read through HandleErrors and cleared only by
// LoadScenario.
std::vector<std::string> DestroyErrors;
// Set by Finish on each failure and left alone on success, so it holds the most recent failure's
// code.
Dword LastErrorCode = 0;

// An empty hook means the default: a real wait, no notification, or DefaultResolver.
std::function<void(int)> PauseHook;
std::function<void()> ChangeHook;
std::function<void(const CallRecord&)> CallHook;
std::function<int(DisplayHandle)> Resolver;

// A value below the base, off the step grid or past the last display gives -1; e.g. 0x7D018 is off
// the grid, and 0x7D020 is display 2 only when at least three displays exist.
int DefaultResolver(DisplayHandle handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value < DisplayHandleBase || (value - DisplayHandleBase) % DisplayHandleStep != 0)
        return -1;
    const auto index = (value - DisplayHandleBase) / DisplayHandleStep;
    return index < TheWorld.Displays.size() ? static_cast<int>(index) : -1;
}

int ResolveDisplay(DisplayHandle handle)
{
    // An installed resolver replaces the arithmetic mapping entirely.
    return Resolver ? Resolver(handle) : DefaultResolver(handle);
}

// A monitor's latency is what benchmarks price its calls at, so the pause ends on time: the
// system's sleep overshoots by up to a scheduler tick, so it sleeps short and yields the rest.
void Pause(int milliseconds)
{
    // A zero or negative latency costs nothing and skips even the hook.
    if (milliseconds <= 0)
        return;
    // The hook takes the place of the wait, so the time can be counted without being spent.
    if (PauseHook)
    {
        PauseHook(milliseconds);
        return;
    }
    using Clock = std::chrono::steady_clock;
    // For 10 ms it sleeps until 8 ms after the start and then yields until the deadline; a pause
    // of 2 ms or less is spent yielding only.
    constexpr auto Margin = std::chrono::milliseconds(2);
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    if (std::chrono::milliseconds(milliseconds) > Margin)
        std::this_thread::sleep_until(deadline - Margin);
    while (Clock::now() < deadline)
        std::this_thread::yield();
}

// Formats handles for DestroyErrors, e.g. 0x1004; 24 bytes hold the prefix, all sixteen hex digits
// of a 64-bit value and the terminator.
std::string Hex(std::uintptr_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// A function in the scenario's Missing set acts as absent: Api gives a null entry, and a direct
// call fails with ErrorCallNotImplemented.
bool IsMissing(const std::string& function)
{
    return TheWorld.Missing.contains(function);
}

// Counts the call in every matching rule; any one of them may fail it.
bool FaultFires(std::vector<FaultRule>& faults, const std::string& function, int vcpCode)
{
    bool fires = false;
    for (auto& rule : faults)
    {
        // A rule with a negative VcpCode matches every code of its function.
        if (rule.Function != function || (rule.VcpCode >= 0 && rule.VcpCode != vcpCode))
            continue;
        // A matching rule counts the call even after an earlier rule has fired, so every rule's
        // count follows the calls actually made.
        ++rule.Calls;
        switch (rule.Kind)
        {
        case FaultKind::Always:
            fires = true;
            break;
        case FaultKind::Once:
            // Fires only when this is the rule's first counted call; Calls keeps rising
            // afterwards.
            fires = fires || rule.Calls == 1;
            break;
        case FaultKind::EveryNth:
            // With Every 3 it fires on the 3rd, 6th and 9th calls; an Every of zero or less never
            // fires.
            fires = fires || (rule.Every > 0 && rule.Calls % rule.Every == 0);
            break;
        }
    }
    return fires;
}

// Zero error means success (1); anything else fails (0) and becomes LastError. The record is
// logged before the hook runs, so a call hook already finds it in CallLog while logging is on.
WinBool Finish(CallRecord& record, Dword error)
{
    record.Result = error == 0;
    if (error != 0)
        LastErrorCode = error;
    if (KeepCalls)
        Calls.push_back(record);
    if (CallHook)
        CallHook(record);
    return record.Result ? 1 : 0;
}

// Finishes a call that may have changed a monitor; the change hook learns of every success.
WinBool FinishChange(CallRecord& record, Dword error)
{
    const WinBool result = Finish(record, error);
    // Runs after Finish, so the change hook comes after the log entry and the call hook.
    if (result && ChangeHook)
        ChangeHook();
    return result;
}

// The common part of every call on a physical-monitor handle: the handle, a missing entry, the
// monitor's latency, silence and faults. Returns the monitor, or null with error set.
MonitorState* Enter(CallRecord& record, MonitorHandle handle, int Latency::*delay, int vcpCode,
                    Dword& error)
{
    // The monitor is recorded before any check, so even a failed call on a destroyed handle is
    // logged against its monitor.
    const auto found = Handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found != Handles.end())
        record.Monitor = found->second.Monitor;
    // Missing is checked before the handle, so a missing function reports ErrorCallNotImplemented
    // even for a bad handle.
    if (IsMissing(record.Function))
    {
        error = ErrorCallNotImplemented;
        return nullptr;
    }
    if (found == Handles.end() || found->second.Destroyed)
    {
        error = ErrorInvalidHandle;
        return nullptr;
    }
    auto& monitor = TheWorld.Monitors[static_cast<std::size_t>(found->second.Monitor)];
    // Only a live handle pays the latency, and it is paid before the answer is known, so a silent
    // or disconnected monitor still costs its full delay.
    Pause(TheWorld.Delays.*delay);
    // Silence is checked first, so fault rules count no calls while the monitor doesn't answer.
    if (monitor.NeverAnswers || !monitor.Connected)
        error = ErrorNoAnswer;
    else if (FaultFires(monitor.Faults, record.Function, vcpCode))
        error = ErrorInvalidData;
    return error == 0 ? &monitor : nullptr;
}

// Keeps the display's monitor order, so the k-th handle of a GetPhysicalMonitorsFromHMONITOR call
// maps to the k-th connected monitor; a disconnected monitor shifts the later ones down.
std::vector<int> ConnectedMonitors(const detail::DisplaySpec& display)
{
    std::vector<int> connected;
    for (const int monitor : display.Monitors)
        if (TheWorld.Monitors[static_cast<std::size_t>(monitor)].Connected)
            connected.push_back(monitor);
    return connected;
}

// The member pointers choose which minimum, current value and maximum are copied out. All three
// outputs are required: if any is null, nothing is written and ErrorInvalidParameter results,
// after Enter has already paid the read latency.
WinBool GetRange(const char* function, MonitorHandle handle, Dword* min, Dword* current, Dword* max,
                 Dword MonitorState::*minField, Dword MonitorValues::*currentField,
                 Dword MonitorState::*maxField)
{
    CallRecord record{function, -1, {}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Read, -1, error))
    {
        if (!min || !current || !max)
            error = ErrorInvalidParameter;
        else
        {
            *min = monitor->*minField;
            *current = monitor->Current.*currentField;
            *max = monitor->*maxField;
        }
    }
    return Finish(record, error);
}

// A value outside the monitor's range is refused and changes nothing.
Dword WriteValue(MonitorState& monitor, Dword MonitorValues::*field, Dword min, Dword max,
                 Dword value, Dword refusal)
{
    // Bounds are inclusive: with a range of 0..100, 100 is taken and 101 refused. The high-level
    // setters pass ErrorInvalidParameter as the refusal and SetVCPFeature passes ErrorInvalidData.
    if (value < min || value > max)
        return refusal;
    monitor.Current.*field = value;
    return 0;
}

// Pays the write latency in Enter; any success, even rewriting the same value, fires the change
// hook.
WinBool SetRange(const char* function, MonitorHandle handle, Dword value,
                 Dword MonitorState::*minField, Dword MonitorValues::*currentField,
                 Dword MonitorState::*maxField)
{
    CallRecord record{function, -1, {value}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Write, -1, error))
        error = WriteValue(*monitor, currentField, monitor->*minField, monitor->*maxField, value,
                           ErrorInvalidParameter);
    return FinishChange(record, error);
}

// Writes the eight values in the order LoadState reads them back, with the preset as its number;
// changing either order breaks saved text.
std::string ValuesText(const MonitorValues& values)
{
    std::ostringstream text;
    text << values.Brightness << ' ' << values.Contrast << ' ' << values.Preset << ' ' << values.Red
         << ' ' << values.Green << ' ' << values.Blue << ' ' << values.Volume << ' '
         << values.Input;
    return text.str();
}

} // namespace

// Clears handles, the log, destroy errors and the last error before parsing, so no handle from an
// earlier world stays valid even when the parse fails. NextHandle, the hooks, the resolver and
// KeepCalls are kept.
bool LoadScenario(std::string_view text, std::string_view fileName, std::string& error)
{
    Handles.clear();
    Calls.clear();
    DestroyErrors.clear();
    LastErrorCode = 0;
    return detail::ParseScenario(text, fileName, TheWorld, error);
}

bool LoadScenarioFile(const std::string& path, std::string& error)
{
    // Binary mode hands the text to the parser byte for byte.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        (void)LoadScenario({}, path, error); // an empty world: every call fails
        // Replaces whatever the empty load left in error, so the message names the unreadable
        // path.
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return LoadScenario(text.str(), path, error);
}

// The Missing set in force when Api is called decides which entries are null; a table built
// earlier does not follow a later load.
MonitorApiTable Api()
{
    MonitorApiTable table;
    // The generic lambda keeps each function's own pointer type, and nullptr converts to it.
    const auto entry = [](const char* name, auto function) {
        return IsMissing(name) ? nullptr : function;
    };
    table.GetNumberOfPhysicalMonitorsFromHMONITOR =
        entry("GetNumberOfPhysicalMonitorsFromHMONITOR", &GetNumberOfPhysicalMonitorsFromHMONITOR);
    table.GetPhysicalMonitorsFromHMONITOR =
        entry("GetPhysicalMonitorsFromHMONITOR", &GetPhysicalMonitorsFromHMONITOR);
    table.DestroyPhysicalMonitor = entry("DestroyPhysicalMonitor", &DestroyPhysicalMonitor);
    table.GetMonitorBrightness = entry("GetMonitorBrightness", &GetMonitorBrightness);
    table.SetMonitorBrightness = entry("SetMonitorBrightness", &SetMonitorBrightness);
    table.GetMonitorContrast = entry("GetMonitorContrast", &GetMonitorContrast);
    table.SetMonitorContrast = entry("SetMonitorContrast", &SetMonitorContrast);
    table.GetMonitorColorTemperature =
        entry("GetMonitorColorTemperature", &GetMonitorColorTemperature);
    table.SetMonitorColorTemperature =
        entry("SetMonitorColorTemperature", &SetMonitorColorTemperature);
    table.GetVCPFeatureAndVCPFeatureReply =
        entry("GetVCPFeatureAndVCPFeatureReply", &GetVCPFeatureAndVCPFeatureReply);
    table.SetVCPFeature = entry("SetVCPFeature", &SetVCPFeature);
    table.RestoreMonitorFactoryDefaults =
        entry("RestoreMonitorFactoryDefaults", &RestoreMonitorFactoryDefaults);
    table.RestoreMonitorFactoryColorDefaults =
        entry("RestoreMonitorFactoryColorDefaults", &RestoreMonitorFactoryColorDefaults);
    table.SaveCurrentMonitorSettings =
        entry("SaveCurrentMonitorSettings", &SaveCurrentMonitorSettings);
    return table;
}

DisplayHandle DisplayMonitorHandle(int display)
{
    // Every int yields a value here; only DefaultResolver checks it against the displays.
    return reinterpret_cast<DisplayHandle>(
        DisplayHandleBase + DisplayHandleStep * static_cast<std::uintptr_t>(display));
}

DisplaySources Sources()
{
    DisplaySources sources;
    // Each lambda reads TheWorld when it runs, not when Sources is called, so sources built
    // earlier see later loads.
    sources.EnumerateAdapters = [] {
        std::vector<AdapterEntry> adapters;
        for (const auto& display : TheWorld.Displays)
        {
            // Each source is gated by its own flags, so the three lists need not agree: a display
            // without an adapter may still appear in the other two.
            if (!display.HasAdapter)
                continue;
            AdapterEntry adapter;
            adapter.DeviceName = display.Name;
            adapter.StateFlags = display.Flags;
            // When the mode read fails, size and position keep AdapterEntry's defaults.
            adapter.ModeRead = !display.ModeFails;
            if (adapter.ModeRead)
            {
                adapter.Width = display.Width;
                adapter.Height = display.Height;
                adapter.X = display.X;
                adapter.Y = display.Y;
            }
            for (const auto& device : display.Devices)
                adapter.Monitors.push_back({device.Name, device.String, device.Id, device.Flags});
            adapters.push_back(std::move(adapter));
        }
        return adapters;
    };
    sources.EnumerateDisplayMonitors = [] {
        std::vector<DisplayMonitorEntry> monitors;
        for (std::size_t d = 0; d < TheWorld.Displays.size(); ++d)
        {
            const auto& display = TheWorld.Displays[d];
            if (!display.HasDisplayMonitor)
                continue;
            // A failed info read gives an entry with an empty name, yet its handle still works for
            // the physical-monitor calls.
            monitors.push_back({DisplayMonitorHandle(static_cast<int>(d)), !display.InfoFails,
                                display.InfoFails ? std::u16string() : display.Name});
        }
        return monitors;
    };
    sources.QueryDisplayTargets = []() -> std::optional<std::vector<DisplayTargetEntry>> {
        // No list at all, which callers can tell apart from an empty one.
        if (TheWorld.DisplayConfigFails)
            return std::nullopt;
        std::vector<DisplayTargetEntry> targets;
        for (const auto& display : TheWorld.Displays)
            for (const auto& device : display.Devices)
            {
                using detail::PathKind;
                // Under Auto, a device yields a target only when its display has an adapter and
                // bit 0x1 is set in both the display's and the device's flags.
                const bool active =
                    display.HasAdapter && (display.Flags & 0x1) != 0 && (device.Flags & 0x1) != 0;
                if (device.Path == PathKind::Absent || (device.Path == PathKind::Auto && !active))
                    continue;
                // A failing source request leaves a readable target, so that a caller that
                // skips the source check shows itself.
                targets.push_back(
                    {device.Path != PathKind::SourceFails, device.Path != PathKind::TargetFails,
                     device.HasTargetPath ? device.TargetPath : device.Id, device.FriendlyName});
            }
        return targets;
    };
    return sources;
}

const std::vector<CallRecord>& CallLog()
{
    // Finish may reallocate this vector, so iterators and element references do not survive
    // further calls.
    return Calls;
}

void ClearCallLog()
{
    Calls.clear();
}

void KeepCallLog(bool keep)
{
    // Turning logging off also drops what was logged.
    KeepCalls = keep;
    if (!keep)
        Calls.clear();
}

std::string FormatCallRecord(const CallRecord& record)
{
    // E.g. "SetMonitorBrightness monitor=0 args=50 result=1"; handle arguments appear in decimal,
    // and monitor=-1 marks an unknown handle.
    std::string line = record.Function + " monitor=" + std::to_string(record.Monitor) + " args=";
    for (std::size_t i = 0; i < record.Arguments.size(); ++i)
        line += (i ? "," : "") + std::to_string(record.Arguments[i]);
    return line + " result=" + (record.Result ? "1" : "0");
}

const std::vector<std::string>& HandleErrors()
{
    return DestroyErrors;
}

int MonitorCount()
{
    return static_cast<int>(TheWorld.Monitors.size());
}

MonitorState& Monitor(int index)
{
    // at throws std::out_of_range for a bad index.
    return TheWorld.Monitors.at(static_cast<std::size_t>(index));
}

Latency& CurrentLatency()
{
    // Returned by reference, so a change applies to the next call's pause.
    return TheWorld.Delays;
}

void SetPauseHook(std::function<void(int milliseconds)> hook)
{
    PauseHook = std::move(hook);
}

Dword LastError()
{
    return LastErrorCode;
}

// Two lines per monitor, current then stored, each with the index and the eight values; ranges,
// connections and faults are not written.
std::string SaveState()
{
    std::string text;
    for (std::size_t i = 0; i < TheWorld.Monitors.size(); ++i)
    {
        const auto& monitor = TheWorld.Monitors[i];
        text += "current " + std::to_string(i) + " " + ValuesText(monitor.Current) + "\n";
        text += "stored " + std::to_string(i) + " " + ValuesText(monitor.Stored) + "\n";
    }
    return text;
}

// Works on a copy and commits only when every line is good, so one bad line leaves the world
// unchanged. Monitors not named keep their values, and a later line for the same monitor and kind
// wins.
bool LoadState(std::string_view text, std::string& error)
{
    auto monitors = TheWorld.Monitors;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // Blank lines are skipped but still counted, so error numbers match the text.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string kind;
        long long index = -1;
        long long values[8] = {};
        words >> kind >> index;
        for (auto& value : values)
            words >> value;
        std::string extra;
        // Exactly ten words are required: the kind, the index and eight values. A missing or
        // non-numeric word sets fail, and a trailing word succeeds in the extra read.
        const bool complete = !words.fail() && !(words >> extra);
        if (!complete || (kind != "current" && kind != "stored"))
        {
            error = "line " + std::to_string(number) +
                    ": expected 'current' or 'stored', a monitor and eight values";
            return false;
        }
        if (index < 0 || index >= static_cast<long long>(monitors.size()))
        {
            error = "line " + std::to_string(number) + ": the scenario has no monitor " +
                    std::to_string(index);
            return false;
        }
        // The third value is the preset, held to 0..8 as SetMonitorColorTemperature does; every
        // value must fit a Dword but is not checked against the monitor's own ranges.
        bool inRange = values[2] >= 0 && values[2] <= 8;
        for (const auto value : values)
            inRange = inRange && value >= 0 && value <= 0xFFFFFFFFLL;
        if (!inRange)
        {
            error = "line " + std::to_string(number) + ": a value is out of range";
            return false;
        }
        auto& target = kind == "current" ? monitors[static_cast<std::size_t>(index)].Current
                                         : monitors[static_cast<std::size_t>(index)].Stored;
        target = {static_cast<Dword>(values[0]),
                  static_cast<Dword>(values[1]),
                  static_cast<ColorTemperatureCode>(values[2]),
                  static_cast<Dword>(values[3]),
                  static_cast<Dword>(values[4]),
                  static_cast<Dword>(values[5]),
                  static_cast<Dword>(values[6]),
                  static_cast<Dword>(values[7])};
    }
    TheWorld.Monitors = std::move(monitors);
    return true;
}

// All or nothing, like LoadState. Present connects and answers, absent disconnects, and silent
// stays connected but never answers; both of the last two make Enter fail with ErrorNoAnswer.
// Handles in the map are untouched, so a handle of a monitor that comes back works again.
bool ApplyConnections(std::string_view text, std::string& error)
{
    auto monitors = TheWorld.Monitors;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream words(line);
        long long index = -1;
        std::string state, extra;
        if (!(words >> index >> state) || (words >> extra) ||
            (state != "present" && state != "absent" && state != "silent"))
        {
            error = "line " + std::to_string(number) +
                    ": expected a monitor and 'present', 'absent' or 'silent'";
            return false;
        }
        if (index < 0 || index >= static_cast<long long>(monitors.size()))
        {
            error = "line " + std::to_string(number) + ": the scenario has no monitor " +
                    std::to_string(index);
            return false;
        }
        auto& monitor = monitors[static_cast<std::size_t>(index)];
        monitor.Connected = state != "absent";
        monitor.NeverAnswers = state == "silent";
    }
    TheWorld.Monitors = std::move(monitors);
    return true;
}

void SetChangeHook(std::function<void()> hook)
{
    ChangeHook = std::move(hook);
}

void SetCallHook(std::function<void(const CallRecord&)> hook)
{
    CallHook = std::move(hook);
}

void SetDisplayResolver(std::function<int(DisplayHandle)> resolver)
{
    Resolver = std::move(resolver);
}

int FindDisplay(std::u16string_view deviceName)
{
    // Exact name match; if names repeat, the first display wins.
    for (std::size_t d = 0; d < TheWorld.Displays.size(); ++d)
        if (TheWorld.Displays[d].Name == deviceName)
            return static_cast<int>(d);
    return -1;
}

// Checks run in order: missing, handle, null count, fault, so a bad handle reports
// ErrorInvalidHandle even with a null count. Only connected monitors are counted: a display
// listing three monitors with one absent reports 2.
WinBool GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayHandle handle, Dword* count)
{
    CallRecord record{"GetNumberOfPhysicalMonitorsFromHMONITOR", -1, {}, false};
    const int index = ResolveDisplay(handle);
    // The resolved index, not the raw handle, is logged, with -1 for an unknown handle.
    record.Arguments = {index};
    Dword error = 0;
    if (IsMissing(record.Function))
        error = ErrorCallNotImplemented;
    else if (index < 0 || !TheWorld.Displays[static_cast<std::size_t>(index)].HasDisplayMonitor)
        error = ErrorInvalidHandle;
    else if (!count)
        error = ErrorInvalidParameter;
    else
    {
        auto& display = TheWorld.Displays[static_cast<std::size_t>(index)];
        // Display faults are counted only once the handle and pointer checks have passed.
        if (FaultFires(display.Faults, record.Function, -1))
            error = ErrorInvalidData;
        else
            *count = static_cast<Dword>(ConnectedMonitors(display).size());
    }
    return Finish(record, error);
}

WinBool GetPhysicalMonitorsFromHMONITOR(DisplayHandle handle, Dword count,
                                        PhysicalMonitorRecord* monitors)
{
    // count must equal the current connected count exactly; larger and smaller are both refused.
    // Each success hands out fresh handles four apart, so two calls leave two live handles per
    // monitor, and each of them needs destroying.
    CallRecord record{"GetPhysicalMonitorsFromHMONITOR", -1, {}, false};
    const int index = ResolveDisplay(handle);
    record.Arguments = {index, count};
    Dword error = 0;
    if (IsMissing(record.Function))
        error = ErrorCallNotImplemented;
    else if (index < 0 || !TheWorld.Displays[static_cast<std::size_t>(index)].HasDisplayMonitor)
        error = ErrorInvalidHandle;
    else
    {
        auto& display = TheWorld.Displays[static_cast<std::size_t>(index)];
        const std::vector<int> connected = ConnectedMonitors(display);
        if (!monitors || count != connected.size())
            error = ErrorInvalidParameter;
        else if (FaultFires(display.Faults, record.Function, -1))
            error = ErrorInvalidData;
        else
            for (std::size_t k = 0; k < connected.size(); ++k)
            {
                const int monitor = connected[k];
                const auto handleValue = NextHandle;
                NextHandle += 4;
                Handles[handleValue] = {monitor, false};
                // Each new handle value is logged after the index and count.
                record.Arguments.push_back(static_cast<std::int64_t>(handleValue));
                monitors[k].hPhysicalMonitor = reinterpret_cast<MonitorHandle>(handleValue);
                const auto& description =
                    TheWorld.Monitors[static_cast<std::size_t>(monitor)].Description;
                // Descriptions are cut at 127 characters, leaving index 127 for the terminator.
                const auto length = std::min<std::size_t>(description.size(), 127);
                description.copy(monitors[k].szPhysicalMonitorDescription, length);
                monitors[k].szPhysicalMonitorDescription[length] = u'\0';
            }
    }
    return Finish(record, error);
}

WinBool DestroyPhysicalMonitor(MonitorHandle handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    CallRecord record{"DestroyPhysicalMonitor", -1, {static_cast<std::int64_t>(value)}, false};
    Dword error = 0;
    const auto found = Handles.find(value);
    if (found != Handles.end())
        record.Monitor = found->second.Monitor;
    if (IsMissing(record.Function))
        error = ErrorCallNotImplemented;
    else if (found == Handles.end())
    {
        error = ErrorInvalidHandle;
        DestroyErrors.push_back("DestroyPhysicalMonitor: unknown handle " + Hex(value));
    }
    else if (found->second.Destroyed)
    {
        error = ErrorInvalidHandle;
        DestroyErrors.push_back("DestroyPhysicalMonitor: handle " + Hex(value) + " of monitor " +
                                std::to_string(found->second.Monitor) + " was already destroyed");
    }
    else if (FaultFires(TheWorld.Monitors[static_cast<std::size_t>(found->second.Monitor)].Faults,
                        record.Function, -1))
        error = ErrorInvalidData;
    else
        found->second.Destroyed = true;
    return Finish(record, error);
}

WinBool GetMonitorBrightness(MonitorHandle handle, Dword* min, Dword* current, Dword* max)
{
    return GetRange("GetMonitorBrightness", handle, min, current, max, &MonitorState::MinBrightness,
                    &MonitorValues::Brightness, &MonitorState::MaxBrightness);
}

WinBool SetMonitorBrightness(MonitorHandle handle, Dword value)
{
    return SetRange("SetMonitorBrightness", handle, value, &MonitorState::MinBrightness,
                    &MonitorValues::Brightness, &MonitorState::MaxBrightness);
}

WinBool GetMonitorContrast(MonitorHandle handle, Dword* min, Dword* current, Dword* max)
{
    return GetRange("GetMonitorContrast", handle, min, current, max, &MonitorState::MinContrast,
                    &MonitorValues::Contrast, &MonitorState::MaxContrast);
}

WinBool SetMonitorContrast(MonitorHandle handle, Dword value)
{
    return SetRange("SetMonitorContrast", handle, value, &MonitorState::MinContrast,
                    &MonitorValues::Contrast, &MonitorState::MaxContrast);
}

WinBool GetMonitorColorTemperature(MonitorHandle handle, ColorTemperatureCode* code)
{
    CallRecord record{"GetMonitorColorTemperature", -1, {}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Read, -1, error))
    {
        if (!code)
            error = ErrorInvalidParameter;
        else
            *code = monitor->Current.Preset;
    }
    return Finish(record, error);
}

WinBool SetMonitorColorTemperature(MonitorHandle handle, ColorTemperatureCode code)
{
    CallRecord record{"SetMonitorColorTemperature", -1, {code}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Write, -1, error))
    {
        // Codes 0..8 are accepted, the same range LoadState allows.
        if (code < 0 || code > 8)
            error = ErrorInvalidParameter;
        else
            monitor->Current.Preset = code;
    }
    return FinishChange(record, error);
}

WinBool GetVCPFeatureAndVCPFeatureReply(MonitorHandle handle, std::uint8_t vcpCode, int* codeType,
                                        Dword* current, Dword* maximum)
{
    // Passing vcpCode to Enter lets a fault rule target a single code.
    CallRecord record{"GetVCPFeatureAndVCPFeatureReply", -1, {vcpCode}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Read, vcpCode, error))
    {
        Dword value = 0;
        Dword limit = 0;
        const auto& now = monitor->Current;
        switch (vcpCode)
        {
        case 0x10:
            value = now.Brightness, limit = monitor->MaxBrightness;
            break;
        case 0x12:
            value = now.Contrast, limit = monitor->MaxContrast;
            break;
        case 0x16:
            value = now.Red, limit = monitor->MaxRed;
            break;
        case 0x18:
            value = now.Green, limit = monitor->MaxGreen;
            break;
        case 0x1A:
            value = now.Blue, limit = monitor->MaxBlue;
            break;
        case 0x60:
            // An input source has no range to report.
            value = monitor->InputInHighByte ? now.Input << 8 : now.Input;
            break;
        case 0x62:
            if (!monitor->VolumeSupported)
                error = ErrorVcpNotSupported;
            value = now.Volume, limit = monitor->MaxVolume;
            break;
        default:
            error = ErrorVcpNotSupported;
        }
        // current is required; maximum and codeType are optional and are written only on success.
        if (error == 0 && !current)
            error = ErrorInvalidParameter;
        if (error == 0)
        {
            *current = value;
            if (maximum)
                *maximum = limit;
            if (codeType)
                *codeType = MonitorCodeSetParameter;
        }
    }
    return Finish(record, error);
}

WinBool SetVCPFeature(MonitorHandle handle, std::uint8_t vcpCode, Dword value)
{
    // Out-of-range values fail with ErrorInvalidData here, where SetMonitorBrightness and
    // SetMonitorContrast report ErrorInvalidParameter; the colour channels have a fixed minimum of
    // 0.
    CallRecord record{"SetVCPFeature", -1, {vcpCode, value}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Write, vcpCode, error))
    {
        auto& m = *monitor;
        switch (vcpCode)
        {
        case 0x10:
            error = WriteValue(m, &MonitorValues::Brightness, m.MinBrightness, m.MaxBrightness,
                               value, ErrorInvalidData);
            break;
        case 0x12:
            error = WriteValue(m, &MonitorValues::Contrast, m.MinContrast, m.MaxContrast, value,
                               ErrorInvalidData);
            break;
        case 0x16:
            error = WriteValue(m, &MonitorValues::Red, 0, m.MaxRed, value, ErrorInvalidData);
            break;
        case 0x18:
            error = WriteValue(m, &MonitorValues::Green, 0, m.MaxGreen, value, ErrorInvalidData);
            break;
        case 0x1A:
            error = WriteValue(m, &MonitorValues::Blue, 0, m.MaxBlue, value, ErrorInvalidData);
            break;
        case 0x60:
            // A monitor that reports its code in the high byte also takes it there.
            m.Current.Input = m.InputInHighByte && (value & 0xFF) == 0 ? value >> 8 : value;
            break;
        case 0x62:
            if (!m.VolumeSupported)
                error = ErrorVcpNotSupported;
            else if (!m.IgnoresVolume)
                error =
                    WriteValue(m, &MonitorValues::Volume, 0, m.MaxVolume, value, ErrorInvalidData);
            break;
        default:
            error = ErrorVcpNotSupported;
        }
    }
    return FinishChange(record, error);
}

WinBool RestoreMonitorFactoryDefaults(MonitorHandle handle)
{
    CallRecord record{"RestoreMonitorFactoryDefaults", -1, {}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Restore, -1, error))
        monitor->Current = monitor->Defaults;
    return FinishChange(record, error);
}

WinBool RestoreMonitorFactoryColorDefaults(MonitorHandle handle)
{
    CallRecord record{"RestoreMonitorFactoryColorDefaults", -1, {}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Restore, -1, error))
    {
        // Only the preset and the three colour channels; brightness, contrast, volume and input
        // stay.
        monitor->Current.Preset = monitor->Defaults.Preset;
        monitor->Current.Red = monitor->Defaults.Red;
        monitor->Current.Green = monitor->Defaults.Green;
        monitor->Current.Blue = monitor->Defaults.Blue;
    }
    return FinishChange(record, error);
}

WinBool SaveCurrentMonitorSettings(MonitorHandle handle)
{
    CallRecord record{"SaveCurrentMonitorSettings", -1, {}, false};
    Dword error = 0;
    if (auto* monitor = Enter(record, handle, &Latency::Save, -1, error))
        monitor->Stored = monitor->Current;
    return FinishChange(record, error);
}

} // namespace kelvora::simulator
