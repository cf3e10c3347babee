// The simulator as dxva2.dll, for the real program under Wine. It is configured by environment
// variables: KELVORA_SIM_SCENARIO names the scenario, KELVORA_SIM_LOG a call log that every call
// appends to, KELVORA_SIM_STATE a file that keeps the monitors' values from process to process.
// KELVORA_SIM_CONNECTIONS names a file of monitors that come and go (see ApplyConnections), read
// again as each display's monitors are counted, so that a running process sees them change.
// A function the scenario declares missing cannot be left out of a DLL's exports; it fails with
// ERROR_CALL_NOT_IMPLEMENTED instead.

#include "simulator/simulator.h"
#include "win32/unique_handle.h"
#include "win32/wide_string.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace kelvora;
namespace sim = kelvora::simulator;

std::u16string EnvironmentValue(const wchar_t* name)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    std::vector<wchar_t> value(size);
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size)
        return {};
    return FromWide(value.data(), length);
}

// Wine shows the Linux root as drive Z:, so a test may name its files by their Linux paths.
std::u16string WindowsPath(std::u16string path)
{
    if (path.empty() || path.front() != u'/')
        return path;
    for (auto& character : path)
        if (character == u'/')
            character = u'\\';
    return u"Z:" + path;
}

std::string Utf8(const std::u16string& text)
{
    if (text.empty())
        return {};
    const auto wide = Wide(text);
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, length, result.data(), size, nullptr, nullptr);
    return result;
}

bool ReadWholeFile(const std::u16string& path, std::string& bytes)
{
    unique_file file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    for (;;)
    {
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr))
            return false;
        if (read == 0)
            return true;
        bytes.append(buffer, read);
    }
}

void WriteWholeFile(const std::u16string& path, const std::string& bytes)
{
    unique_file file(CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file)
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Opened once: opening the file for every call would add its cost to the latency that benchmarks
// price the calls at. Appending through FILE_APPEND_DATA keeps lines whole when several
// processes write.
unique_file CallLog;

void OpenCallLog(const std::u16string& path)
{
    if (!path.empty())
        CallLog.reset(CreateFileW(Wide(path), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void AppendLine(const std::string& line)
{
    if (!CallLog)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(CallLog.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int ResolveDisplay(DisplayHandle handle)
{
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(static_cast<HMONITOR>(handle), &info))
        return -1;
    return sim::FindDisplay(FromWide(info.szDevice));
}

std::size_t LoggedHandleErrors = 0;
std::u16string ConnectionsPath;
std::string LastConnections;

// Only a change is applied, so that an unchanged file costs one read per count.
void FollowConnections()
{
    std::string text;
    if (ConnectionsPath.empty() || !ReadWholeFile(ConnectionsPath, text) || text == LastConnections)
        return;
    LastConnections = text;
    std::string error;
    if (!sim::ApplyConnections(text, error))
        AppendLine("error " + Utf8(ConnectionsPath) + ": " + error);
}

void StartSession()
{
    const auto logPath = WindowsPath(EnvironmentValue(L"KELVORA_SIM_LOG"));
    const auto statePath = WindowsPath(EnvironmentValue(L"KELVORA_SIM_STATE"));
    const auto scenarioName = EnvironmentValue(L"KELVORA_SIM_SCENARIO");
    ConnectionsPath = WindowsPath(EnvironmentValue(L"KELVORA_SIM_CONNECTIONS"));

    OpenCallLog(logPath);
    sim::SetDisplayResolver(ResolveDisplay);
    sim::KeepCallLog(false);
    sim::SetCallHook([](const sim::CallRecord& record) {
        AppendLine(sim::FormatCallRecord(record));
        const auto& errors = sim::HandleErrors();
        for (; LoggedHandleErrors < errors.size(); ++LoggedHandleErrors)
            AppendLine("handle-error " + errors[LoggedHandleErrors]);
    });

    std::string error;
    std::string text;
    if (scenarioName.empty())
    {
        (void)sim::LoadScenario({}, {}, error);
        AppendLine("error KELVORA_SIM_SCENARIO is not set");
        return;
    }
    if (!ReadWholeFile(WindowsPath(scenarioName), text))
    {
        (void)sim::LoadScenario({}, {}, error);
        AppendLine("error " + Utf8(scenarioName) + ": cannot be read");
        return;
    }
    if (!sim::LoadScenario(text, Utf8(scenarioName), error))
    {
        AppendLine("error " + error);
        return;
    }
    if (statePath.empty())
        return;
    std::string state;
    if (ReadWholeFile(statePath, state) && !sim::LoadState(state, error))
        AppendLine("error " + Utf8(statePath) + ": " + error);
    WriteWholeFile(statePath, sim::SaveState());
    sim::SetChangeHook([statePath] { WriteWholeFile(statePath, sim::SaveState()); });
}

// The session starts with the first call, not in DllMain, where file access under the loader
// lock is unwise.
void EnsureStarted()
{
    static const bool started = (StartSession(), true);
    (void)started;
}

// Keeps exceptions inside the DLL and leaves the error code behind.
template <typename Body> BOOL Exported(Body body) noexcept
{
    try
    {
        EnsureStarted();
        const WinBool result = body();
        if (!result)
            SetLastError(sim::LastError());
        return result ? TRUE : FALSE;
    }
    catch (...)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// PHYSICAL_MONITOR
struct PhysicalMonitorW
{
    HANDLE hPhysicalMonitor;
    WCHAR szPhysicalMonitorDescription[128];
};
static_assert(sizeof(PhysicalMonitorW) == sizeof(PhysicalMonitorRecord));

// Copies a value out only when the caller gave somewhere to put it; DWORD and Dword are distinct
// types of the same size.
struct OutValue
{
    explicit OutValue(DWORD* target) : Target(target) {}
    Dword* Get() { return Target ? &Value : nullptr; }
    void Deliver() const
    {
        if (Target)
            *Target = Value;
    }
    DWORD* Target;
    Dword Value = 0;
};

} // namespace

// The MC_COLOR_TEMPERATURE and MC_VCP_CODE_TYPE enumerations travel as int.
extern "C"
{

    BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR display, DWORD* count)
    {
        return Exported([&] {
            FollowConnections();
            OutValue out(count);
            const auto result = sim::GetNumberOfPhysicalMonitorsFromHMONITOR(display, out.Get());
            if (result)
                out.Deliver();
            return result;
        });
    }

    BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR display, DWORD count,
                                                PhysicalMonitorW* monitors)
    {
        return Exported([&] {
            std::vector<PhysicalMonitorRecord> records(monitors ? count : 0);
            const auto result = sim::GetPhysicalMonitorsFromHMONITOR(
                display, count, monitors ? records.data() : nullptr);
            if (result)
                for (std::size_t k = 0; k < records.size(); ++k)
                {
                    monitors[k].hPhysicalMonitor = records[k].hPhysicalMonitor;
                    for (std::size_t c = 0; c < 128; ++c)
                        monitors[k].szPhysicalMonitorDescription[c] =
                            static_cast<WCHAR>(records[k].szPhysicalMonitorDescription[c]);
                }
            return result;
        });
    }

    BOOL WINAPI DestroyPhysicalMonitor(HANDLE monitor)
    {
        return Exported([&] { return sim::DestroyPhysicalMonitor(monitor); });
    }

    BOOL WINAPI GetMonitorBrightness(HANDLE monitor, DWORD* min, DWORD* current, DWORD* max)
    {
        return Exported([&] {
            OutValue low(min), now(current), high(max);
            const auto result =
                sim::GetMonitorBrightness(monitor, low.Get(), now.Get(), high.Get());
            if (result)
                low.Deliver(), now.Deliver(), high.Deliver();
            return result;
        });
    }

    BOOL WINAPI SetMonitorBrightness(HANDLE monitor, DWORD value)
    {
        return Exported([&] { return sim::SetMonitorBrightness(monitor, value); });
    }

    BOOL WINAPI GetMonitorContrast(HANDLE monitor, DWORD* min, DWORD* current, DWORD* max)
    {
        return Exported([&] {
            OutValue low(min), now(current), high(max);
            const auto result = sim::GetMonitorContrast(monitor, low.Get(), now.Get(), high.Get());
            if (result)
                low.Deliver(), now.Deliver(), high.Deliver();
            return result;
        });
    }

    BOOL WINAPI SetMonitorContrast(HANDLE monitor, DWORD value)
    {
        return Exported([&] { return sim::SetMonitorContrast(monitor, value); });
    }

    BOOL WINAPI GetMonitorColorTemperature(HANDLE monitor, int* code)
    {
        return Exported([&] { return sim::GetMonitorColorTemperature(monitor, code); });
    }

    BOOL WINAPI SetMonitorColorTemperature(HANDLE monitor, int code)
    {
        return Exported([&] { return sim::SetMonitorColorTemperature(monitor, code); });
    }

    BOOL WINAPI GetVCPFeatureAndVCPFeatureReply(HANDLE monitor, BYTE vcpCode, int* codeType,
                                                DWORD* current, DWORD* maximum)
    {
        return Exported([&] {
            OutValue now(current), high(maximum);
            const auto result = sim::GetVCPFeatureAndVCPFeatureReply(monitor, vcpCode, codeType,
                                                                     now.Get(), high.Get());
            if (result)
                now.Deliver(), high.Deliver();
            return result;
        });
    }

    BOOL WINAPI SetVCPFeature(HANDLE monitor, BYTE vcpCode, DWORD value)
    {
        return Exported([&] { return sim::SetVCPFeature(monitor, vcpCode, value); });
    }

    BOOL WINAPI RestoreMonitorFactoryDefaults(HANDLE monitor)
    {
        return Exported([&] { return sim::RestoreMonitorFactoryDefaults(monitor); });
    }

    BOOL WINAPI RestoreMonitorFactoryColorDefaults(HANDLE monitor)
    {
        return Exported([&] { return sim::RestoreMonitorFactoryColorDefaults(monitor); });
    }

    BOOL WINAPI SaveCurrentMonitorSettings(HANDLE monitor)
    {
        return Exported([&] { return sim::SaveCurrentMonitorSettings(monitor); });
    }

} // extern "C"
