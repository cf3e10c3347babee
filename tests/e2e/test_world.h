#pragma once

// What a test sets up around kelvora.exe and reads back from outside it: its own simulated
// monitors (scenario, call log, persisted state), clean storage folders, profile files and the
// displays that Wine reports.

#include "kelvora_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvora::e2e
{

// One line of the simulator's call log.
struct Call
{
    std::string Function;
    int Monitor = -1; // 0-based monitor of the scenario
    std::vector<std::int64_t> Arguments;
    bool Result = false;
};

using Calls = std::vector<Call>;

// A log line "<Function> monitor=<m> args=<a>,<b> result=<0|1>"; nothing for other lines.
std::optional<Call> ParseCall(const std::string& line);

// The calls of one function, optionally of one monitor (-2: any).
std::size_t CountCalls(const Calls& calls, std::string_view function, int monitor = -2);
bool HasCall(const Calls& calls, std::string_view function, int monitor = -2);
// Writes and saves of one monitor in log order, as "SetMonitorBrightness 60",
// "SetVCPFeature 98,30", "SaveCurrentMonitorSettings".
std::vector<std::string> WritesOf(const Calls& calls, int monitor);
// The calls before the n-th discovery (0-based) of the log: a discovery starts with the count
// of the first display's physical monitors.
Calls BeforeDiscovery(const Calls& calls, int n);
// Readable dump for failure messages.
std::string Describe(const Calls& calls);

// The values of a simulated monitor in device units, as the simulator persists them.
struct DeviceValues
{
    std::int64_t Brightness = 0, Contrast = 0, Preset = 0, Red = 0, Green = 0, Blue = 0, Volume = 0,
                 Input = 0;
    bool operator==(const DeviceValues&) const = default;
};

// A test's simulated monitors: the scenario from tests/e2e/data, and a call log and state file
// of its own under the work folder. The environment variables it sets reach every kelvora.exe
// started afterwards.
class SimulatedWorld
{
  public:
    SimulatedWorld(const std::string& name, const std::string& scenarioFile);

    const std::filesystem::path& Folder() const { return folder_; }
    Calls ReadCalls() const;
    std::size_t Mark() const { return ReadCalls().size(); }
    Calls CallsSince(std::size_t mark) const;
    // Waits until the calls after mark satisfy the condition.
    bool WaitForCalls(std::size_t mark, const std::function<bool(const Calls&)>& condition,
                      std::chrono::milliseconds timeout = DefaultTimeout) const;
    // Lines the simulator wrote about its own problems (bad scenario, unknown handles).
    std::vector<std::string> Problems() const;
    // Fails with every problem line when there is one.
    ::testing::AssertionResult NoProblems() const;
    std::optional<DeviceValues> Current(int monitor) const;

  private:
    std::filesystem::path folder_, log_, state_;
};

// The per-user and all-users storage folders of the program in this prefix.
std::filesystem::path UserStorage();
std::filesystem::path CommonStorage();
// Removes both folders, as before a user's first start.
void RemoveStorage();
// Both folders empty but for the first-run marker, so that a start opens no help document.
void ClearStorage();

// The monitor devices Wine reports, in adapter order.
struct MonitorDevice
{
    std::wstring Device;     // \\.\DISPLAY1\Monitor0
    std::wstring DevicePath; // \\?\DISPLAY#...
    std::wstring String;     // DeviceString
};
std::vector<MonitorDevice> MonitorDevices();
RECT PrimaryWorkArea();

// A profile record as the tests write and read it: member name to JSON text of the value.
using ProfileRecord = std::map<std::string, std::string>;
// A record for a monitor device with every field filled; members may then be overridden.
ProfileRecord ProfileFor(const MonitorDevice& device, int number);
std::string ProfileText(const std::vector<ProfileRecord>& records);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Reads the program's own profile files: an array of flat objects. Empty on anything else.
std::optional<std::vector<ProfileRecord>> ReadProfile(const std::filesystem::path& path);
std::string JsonString(const std::wstring& text);
// ASCII text of a wide string, for expectations and messages.
std::string Narrow(const std::wstring& text);

// Processes by executable name, for programs the panel starts.
std::set<DWORD> ProcessIds(const std::wstring& exeName);
bool EndProcess(DWORD id);

} // namespace kelvora::e2e
