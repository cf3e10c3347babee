// Times kelvora.exe from inside its Wine prefix against the simulated monitors, to tell the
// program's own time apart from the DDC/CI bus and from process creation.
//
//   timing_driver overhead <kelvora.exe> <window_reference.exe> <scenario> <work folder>
//                          <repetitions>
//       start-up until the tray icon exists; then, with that instance resident, a second
//       instance without parameters (which exits at once: the cost of a process start), /save
//       and /load of a profile of every monitor, and the window reference (what the window
//       system charges for start-up's windows and icon). Prints markdown table rows of medians.
//   timing_driver scale <kelvora.exe> <scenario, one monitor> <scenario, three monitors>
//                       <work folder> <repetitions>
//       start-up until the tray icon exists with 0, 100 and 1000 profiles in the storage
//       folders (half in each), over one and over three monitors. Prints markdown table rows.
//   timing_driver memory <kelvora.exe> <window_reference.exe> <scenario> <work folder>
//       the working set of the resident kelvora.exe, idle after start-up and after its panel
//       was shown once, beside the window reference's (the same panel and icon, no logic).
//   timing_driver respond <kelvora.exe> <scenario> <work folder> <repetitions>
//       the time from a real press on the tray icon to the panel being visible (the refresh
//       skipped, and reading the monitor), from Win+F3 to visible, and from a key on the
//       focused brightness slider to its write reaching the monitor.
//   timing_driver start <kelvora.exe>
//       starts a resident instance and returns once its tray icon exists and it is idle.
//   timing_driver stop
//       ends the resident instance the way the end of a log-on does.
//
// The simulator logs every call of each run to a file of its own; the scenario's latency
// figures price them. Paths may be given as Linux paths.

#include "simulator/simulator.h"
#include "win32/unique_handle.h"

#include <windows.h>

#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelvora::timing
{
namespace
{

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto Timeout = 120s;
constexpr auto TimeoutMilliseconds =
    static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Timeout).count());
constexpr wchar_t ProfileName[] = L"timing-three-monitors";

std::wstring WindowsPath(std::wstring path)
{
    if (path.empty() || path.front() != L'/')
        return path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return L"Z:" + path;
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Polls with a short sleep, so that the measured moment is late by a millisecond at most.
template <typename Condition> bool WaitUntil(Condition condition)
{
    const auto deadline = Clock::now() + Timeout;
    while (!condition())
    {
        if (Clock::now() >= deadline)
            return false;
        // Answered at once, so that no activation waits on the driver.
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        ::Sleep(1);
    }
    return true;
}

BOOL CALLBACK CountTrayIcon(HWND window, LPARAM count)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::lstrcmpW(name, L"__winex11_tray_icon") == 0 && ::IsWindowVisible(window))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Wine's explorer shows each notification-area icon as a child of its stand-alone tray window.
int TrayIconCount()
{
    int icons = 0;
    for (HWND tray = ::FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr); tray;
         tray = ::FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr))
        ::EnumChildWindows(tray, CountTrayIcon, reinterpret_cast<LPARAM>(&icons));
    return icons;
}

bool InstanceRunning()
{
    const unique_kernel_handle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, L"kelvora"));
    return static_cast<bool>(mutex);
}

std::wstring Storage(int csidl)
{
    wchar_t folder[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::wstring(folder) + L"\\Kelvora";
}

std::wstring UserStorage()
{
    return Storage(CSIDL_APPDATA);
}

// A start that finds no marker opens the help document: not part of any measurement.
void MarkHelpShown()
{
    ::CreateDirectoryW(UserStorage().c_str(), nullptr);
    const unique_file marker(::CreateFileW((UserStorage() + L"\\HelpShown").c_str(), GENERIC_WRITE,
                                           0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
}

struct Process
{
    unique_kernel_handle Handle;
    DWORD Id = 0;
};

Process Start(const std::wstring& exe, const std::wstring& parameters)
{
    std::wstring commandLine = L"\"" + exe + L"\"" + (parameters.empty() ? L"" : L" " + parameters);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    Process process;
    if (::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info))
    {
        ::CloseHandle(info.hThread);
        process.Handle.reset(info.hProcess);
        process.Id = info.dwProcessId;
    }
    return process;
}

bool Exited(const Process& process, DWORD milliseconds)
{
    return ::WaitForSingleObject(process.Handle.get(), milliseconds) == WAIT_OBJECT_0;
}

HWND PanelOf(DWORD processId)
{
    for (HWND window = ::FindWindowExW(nullptr, nullptr, L"KelvoraPanel", nullptr); window;
         window = ::FindWindowExW(nullptr, window, L"KelvoraPanel", nullptr))
    {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (processId == 0 || owner == processId)
            return window;
    }
    return nullptr;
}

// As at the end of a log-on; Wine takes a while to remove the tray icon.
bool EndResident(DWORD processId)
{
    HWND panel = PanelOf(processId);
    if (!panel)
        return false;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(panel, &owner);
    const unique_kernel_handle process(::OpenProcess(SYNCHRONIZE, FALSE, owner));
    DWORD_PTR answer = 0;
    if (!process ||
        !::SendMessageTimeoutW(panel, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer))
        return false;
    return ::WaitForSingleObject(process.get(), TimeoutMilliseconds) == WAIT_OBJECT_0 &&
           WaitUntil([] { return TrayIconCount() == 0; });
}

enum class Charge
{
    None,
    Read,
    Write,
    Save,
    Restore,
};

// The simulated DDC/CI calls of one run, by what the simulator's latency charges for them.
struct BusCalls
{
    int Reads = 0, Writes = 0, Saves = 0, Restores = 0;

    bool operator==(const BusCalls&) const = default;

    void Count(Charge charge)
    {
        switch (charge)
        {
        case Charge::Read:
            ++Reads;
            break;
        case Charge::Write:
            ++Writes;
            break;
        case Charge::Save:
            ++Saves;
            break;
        case Charge::Restore:
            ++Restores;
            break;
        case Charge::None:
            break;
        }
    }

    double Milliseconds(const simulator::Latency& latency) const
    {
        return Reads * latency.Read + Writes * latency.Write + Saves * latency.Save +
               Restores * latency.Restore;
    }

    std::string Text() const
    {
        std::string text;
        const auto add = [&text](int count, const char* what) {
            if (count > 0)
                text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
        };
        add(Reads, "reads");
        add(Writes, "writes");
        add(Saves, "saves");
        add(Restores, "resets");
        return text.empty() ? "none" : text;
    }
};

std::vector<std::string> LogLines(const std::wstring& log)
{
    std::vector<std::string> lines;
    std::ifstream file(std::filesystem::path(log), std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// "<Function> monitor=<m> args=... result=<r>". Calls on a display, handle releases and calls
// on an unknown handle (monitor=-1) take no bus time.
Charge ChargeOf(const std::string& line)
{
    std::istringstream words(line);
    std::string function, monitor;
    if (!(words >> function >> monitor) || !monitor.starts_with("monitor=") ||
        monitor == "monitor=-1" || function.find("HMONITOR") != std::string::npos)
        return Charge::None;
    if (function.starts_with("Get"))
        return Charge::Read;
    if (function.starts_with("Set"))
        return Charge::Write;
    if (function.starts_with("Save"))
        return Charge::Save;
    if (function.starts_with("Restore"))
        return Charge::Restore;
    return Charge::None;
}

int LatencyOf(Charge charge, const simulator::Latency& latency)
{
    switch (charge)
    {
    case Charge::Read:
        return latency.Read;
    case Charge::Write:
        return latency.Write;
    case Charge::Save:
        return latency.Save;
    case Charge::Restore:
        return latency.Restore;
    case Charge::None:
        break;
    }
    return 0;
}

BusCalls CountBusCalls(const std::vector<std::string>& lines)
{
    BusCalls calls;
    for (const auto& line : lines)
        calls.Count(ChargeOf(line));
    return calls;
}

// When each line of the log appeared, in milliseconds after begin. The simulator appends a
// line as a call returns, so a line's time is the end of its call.
class LogWatch
{
  public:
    LogWatch(std::wstring log, Clock::time_point begin) : log_(std::move(log)), begin_(begin) {}

    void Poll()
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(log_.c_str(), GetFileExInfoStandard, &data) ||
            data.nFileSizeLow == size_)
            return;
        size_ = data.nFileSizeLow;
        const double now = Milliseconds(Clock::now() - begin_);
        auto lines = LogLines(log_);
        for (std::size_t i = lines_.size(); i < lines.size(); ++i)
            lines_.push_back({std::move(lines[i]), now});
    }

    struct Line
    {
        std::string Text;
        double Time = 0;
    };
    const std::vector<Line>& Lines() const { return lines_; }

  private:
    std::wstring log_;
    Clock::time_point begin_;
    DWORD size_ = 0;
    std::vector<Line> lines_;
};

// Milliseconds after process creation: the first call of the first discovery and of the
// second (it releases the handles of the first), the start of the first and the end of the
// last call that takes bus time.
struct StartupPhases
{
    double Discovery = 0, Rediscovery = 0, PassStart = 0, PassEnd = 0;
};

StartupPhases PhasesOf(const LogWatch& watch, const simulator::Latency& latency)
{
    StartupPhases phases;
    bool first = true;
    for (const auto& line : watch.Lines())
    {
        const Charge charge = ChargeOf(line.Text);
        if (&line == &watch.Lines().front())
            phases.Discovery = line.Time;
        if (phases.Rediscovery == 0 && line.Text.starts_with("DestroyPhysicalMonitor "))
            phases.Rediscovery = line.Time;
        if (charge == Charge::None)
            continue;
        if (first)
            phases.PassStart = line.Time - LatencyOf(charge, latency);
        first = false;
        phases.PassEnd = line.Time;
    }
    return phases;
}

struct Sample
{
    double Wall = 0;
    BusCalls Calls;
    StartupPhases Phases;
};

// Each run logs to a fresh file of its own.
std::wstring NewLog(const std::wstring& work, const std::wstring& name)
{
    const std::wstring log = work + L"\\" + name + L".log";
    ::DeleteFileW(log.c_str());
    ::SetEnvironmentVariableW(L"KELVORA_SIM_LOG", log.c_str());
    return log;
}

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "timing_driver: %s\n", message.c_str());
    return false;
}

// The exit code of a command that failed.
int Failed(const std::string& message)
{
    Fail(message);
    return 1;
}

// From process creation until the tray icon exists; the calls logged by then are start-up's.
bool TimeStartup(const std::wstring& exe, const std::wstring& log,
                 const simulator::Latency& latency, Sample& sample, Process& started)
{
    if (!WaitUntil([] { return TrayIconCount() == 0; }))
        return Fail("a tray icon of an earlier instance stayed");
    const auto begin = Clock::now();
    LogWatch watch(log, begin);
    started = Start(exe, L"");
    if (!started.Handle)
        return Fail("kelvora.exe could not be started: error " + std::to_string(::GetLastError()));
    const bool added = WaitUntil([&] {
        watch.Poll();
        return TrayIconCount() > 0 || Exited(started, 0);
    });
    if (!added || Exited(started, 0))
        return Fail("kelvora.exe never added its tray icon");
    sample.Wall = Milliseconds(Clock::now() - begin);
    watch.Poll();
    // From the watch's lines, so that the calls and the phases come from the same reading.
    for (const auto& line : watch.Lines())
        sample.Calls.Count(ChargeOf(line.Text));
    sample.Phases = PhasesOf(watch, latency);
    return true;
}

bool TimeSecondInstance(const std::wstring& exe, const std::wstring& parameters,
                        const std::wstring& log, Sample& sample)
{
    const auto begin = Clock::now();
    const Process process = Start(exe, parameters);
    if (!process.Handle)
        return Fail("kelvora.exe could not be started: error " + std::to_string(::GetLastError()));
    if (!Exited(process, TimeoutMilliseconds))
        return Fail("a second instance did not exit");
    sample.Wall = Milliseconds(Clock::now() - begin);
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process.Handle.get(), &code);
    if (code != 0)
        return Fail("a second instance exited with code " + std::to_string(code));
    sample.Calls = CountBusCalls(LogLines(log));
    return true;
}

// A process start as a start-up meets it, with no instance running: the driver holds the
// instance mutex, so kelvora.exe discovers the monitors and exits as a second instance does.
bool TimeColdStart(const std::wstring& exe, const std::wstring& log, Sample& sample)
{
    const unique_kernel_handle mutex(::CreateMutexW(nullptr, FALSE, L"kelvora"));
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS)
        return Fail("the instance mutex could not be taken");
    return TimeSecondInstance(exe, L"", log, sample);
}

// The window system's share of a start-up, as the reference program measured it.
bool TimeWindowReference(const std::wstring& reference, const std::wstring& work, double& share)
{
    const std::wstring output = work + L"\\window-reference.txt";
    ::DeleteFileW(output.c_str());
    const Process process = Start(reference, L"\"" + output + L"\"");
    if (!process.Handle)
        return Fail("the window reference could not be started: error " +
                    std::to_string(::GetLastError()));
    DWORD code = STILL_ACTIVE;
    if (!Exited(process, TimeoutMilliseconds) ||
        !::GetExitCodeProcess(process.Handle.get(), &code) || code != 0)
        return Fail("the window reference failed");
    std::ifstream file{std::filesystem::path(output)};
    if (!(file >> share))
        return Fail("the window reference wrote no figure");
    return true;
}

std::string Figure(double milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ms", milliseconds);
    return text;
}

std::vector<double> WallTimes(const std::vector<Sample>& samples)
{
    std::vector<double> walls;
    for (const auto& sample : samples)
        walls.push_back(sample.Wall);
    return walls;
}

// The program's own time in each run: beyond the bus, the process start of its round and, for a
// start-up, the window system's share of its round.
std::vector<double> Overheads(const std::vector<Sample>& samples, const simulator::Latency& latency,
                              const std::vector<Sample>& starts, const std::vector<double>& windows)
{
    std::vector<double> overheads;
    for (std::size_t run = 0; run < samples.size(); ++run)
        overheads.push_back(samples[run].Wall - samples[run].Calls.Milliseconds(latency) -
                            starts[run].Wall - (windows.empty() ? 0 : windows[run]));
    return overheads;
}

// Medians; the overhead of each run is taken against the process start of its round.
void PrintRow(const std::string& what, const std::vector<Sample>& samples,
              const simulator::Latency& latency, const std::vector<Sample>& starts,
              const std::vector<double>& windows = {})
{
    const std::vector<double> walls = WallTimes(samples);
    const std::vector<double> overheads = Overheads(samples, latency, starts, windows);
    const double processStart = Median(WallTimes(starts));
    const double bus = samples.front().Calls.Milliseconds(latency);
    const double overhead = Median(overheads);
    const auto [low, high] = std::minmax_element(walls.begin(), walls.end());
    std::string calls = samples.front().Calls.Text();
    for (const auto& sample : samples)
        if (!(sample.Calls == samples.front().Calls))
            calls += " (varies: " + sample.Calls.Text() + ")";
    char share[32] = "";
    if (bus > 0)
        std::snprintf(share, sizeof share, " (%.1f %%)", 100.0 * overhead / bus);
    std::printf("| %s | %s (%s to %s) | %s | %s | %s | %s | %s |\n", what.c_str(),
                Figure(Median(walls)).c_str(), Figure(*low).c_str(), Figure(*high).c_str(),
                calls.c_str(), Figure(bus).c_str(), bus > 0 ? Figure(processStart).c_str() : "",
                windows.empty() ? "" : Figure(Median(windows)).c_str(),
                bus > 0 ? (Figure(overhead) + share).c_str() : "");
}

// No instance is left running after a failure: it would keep the caller's output open.
struct ResidentGuard
{
    Process& Resident;
    ~ResidentGuard()
    {
        if (Resident.Handle && !Exited(Resident, 0) && !EndResident(Resident.Id))
            ::TerminateProcess(Resident.Handle.get(), 1);
    }
};

int Overhead(const std::wstring& exe, const std::wstring& reference, const std::wstring& scenario,
             const std::wstring& work, int repetitions)
{
    if (::GetSystemMetrics(SM_CMONITORS) != 3)
        return Failed("Wine reports " + std::to_string(::GetSystemMetrics(SM_CMONITORS)) +
                      " displays; the measurement needs an X server with three screens");
    if (InstanceRunning())
        return Failed("kelvora.exe is already running in this prefix");
    std::string error;
    if (!simulator::LoadScenarioFile(Narrow(scenario), error))
        return Failed(error);
    const simulator::Latency latency = simulator::CurrentLatency();
    ::SetEnvironmentVariableW(L"KELVORA_SIM_SCENARIO", scenario.c_str());
    // Every process starts from the scenario's values, and the simulator writes no state file.
    ::SetEnvironmentVariableW(L"KELVORA_SIM_STATE", nullptr);
    ::CreateDirectoryW(work.c_str(), nullptr);
    MarkHelpShown();

    // One round: the window reference and a process start with no instance running, a start-up,
    // and beside that instance a process start, a /save and a /load.
    // Each overhead is taken against the process start of its own round, so that a change in
    // the machine's load between rounds does not show as the program's.
    std::vector<Sample> startups, coldStarts, starts, saves, loads;
    std::vector<double> windows;
    Process resident;
    const ResidentGuard guard{resident};
    const std::wstring profile = std::wstring(L"\"") + ProfileName + L"\"";
    for (int run = 0; run < repetitions; ++run)
    {
        const std::wstring round = L"-" + std::to_wstring(run);
        if (resident.Handle && !EndResident(resident.Id))
            return Failed("the resident instance did not end");
        // Like the start-up that follows, with no instance running.
        double share = 0;
        if (!TimeWindowReference(reference, work, share))
            return 1;
        windows.push_back(share);
        Sample coldStart;
        if (!TimeColdStart(exe, NewLog(work, L"cold-start" + round), coldStart))
            return 1;
        coldStarts.push_back(coldStart);
        Sample startup;
        if (!TimeStartup(exe, NewLog(work, L"startup" + round), latency, startup, resident))
            return 1;
        startups.push_back(startup);
        // The event loop is reached: the second instances meet a settled resident one.
        ::WaitForInputIdle(resident.Handle.get(), 30000);
        const struct
        {
            const wchar_t* Name;
            std::wstring Parameters;
            std::vector<Sample>& Samples;
        } secondInstances[] = {
            {L"start", L"", starts},
            {L"save", L"/save " + profile, saves},
            {L"load", L"/load " + profile, loads},
        };
        for (const auto& kind : secondInstances)
        {
            Sample sample;
            if (!TimeSecondInstance(exe, kind.Parameters, NewLog(work, kind.Name + round), sample))
                return 1;
            kind.Samples.push_back(sample);
        }
    }
    const bool ended = EndResident(resident.Id);
    ::DeleteFileW((UserStorage() + L"\\" + ProfileName + L".kvpf").c_str());
    if (!ended)
        return Failed("the resident instance did not end");

    PrintRow("start-up until the tray icon exists", startups, latency, coldStarts, windows);
    PrintRow("`/load` of a 3-monitor profile, second instance", loads, latency, starts);
    PrintRow("`/save` of a 3-monitor profile, second instance", saves, latency, starts);
    PrintRow("process start with no instance running (the driver holds the instance mutex)",
             coldStarts, latency, coldStarts);
    PrintRow("second instance without parameters (process start)", starts, latency, starts);

    std::vector<double> discovery, rediscovery, passStart, passEnd, tray;
    for (const auto& sample : startups)
    {
        discovery.push_back(sample.Phases.Discovery);
        rediscovery.push_back(sample.Phases.Rediscovery);
        passStart.push_back(sample.Phases.PassStart);
        passEnd.push_back(sample.Phases.PassEnd);
        tray.push_back(sample.Wall);
    }
    std::printf("\nStart-up in phases, medians after process creation: the first discovery at %s, "
                "the panel built and the second discovery at %s, the pass over the monitors from "
                "%s to %s (%s of bus time), the tray icon at %s.\n",
                Figure(Median(discovery)).c_str(), Figure(Median(rediscovery)).c_str(),
                Figure(Median(passStart)).c_str(), Figure(Median(passEnd)).c_str(),
                Figure(startups.front().Calls.Milliseconds(latency)).c_str(),
                Figure(Median(tray)).c_str());
    const double allIn = Median(Overheads(startups, latency, coldStarts, {}));
    std::printf("\nCounting the window system's share as the program's own too, start-up's "
                "overhead is %s (%.1f %% of its bus time).\n",
                Figure(allIn).c_str(),
                100.0 * allIn / startups.front().Calls.Milliseconds(latency));
    return 0;
}

constexpr wchar_t ScaleProfilePrefix[] = L"scale-";

void RemoveScaleProfiles()
{
    for (const int csidl : {CSIDL_APPDATA, CSIDL_COMMON_APPDATA})
    {
        const std::wstring folder = Storage(csidl);
        WIN32_FIND_DATAW entry;
        const unique_find found(
            ::FindFirstFileW((folder + L"\\" + ScaleProfilePrefix + L"*.kvpf").c_str(), &entry));
        if (!found)
            continue;
        do
            ::DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
        while (::FindNextFileW(found.get(), &entry));
    }
}

// Profiles as a save of three monitors writes them; start-up only lists them.
bool WriteScaleProfiles(int count, const std::wstring& sample)
{
    RemoveScaleProfiles();
    for (int i = 0; i < count; ++i)
    {
        const std::wstring folder = Storage(i % 2 ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring path =
            folder + L"\\" + ScaleProfilePrefix + std::to_wstring(i) + L".kvpf";
        if (!::CopyFileW(sample.c_str(), path.c_str(), FALSE))
            return Fail("a profile could not be written: error " +
                        std::to_string(::GetLastError()));
    }
    return true;
}

int Scale(const std::wstring& exe, const std::wstring& oneMonitor,
          const std::wstring& threeMonitors, const std::wstring& work, int repetitions)
{
    if (InstanceRunning())
        return Failed("kelvora.exe is already running in this prefix");
    ::SetEnvironmentVariableW(L"KELVORA_SIM_STATE", nullptr);
    ::CreateDirectoryW(work.c_str(), nullptr);
    MarkHelpShown();
    Process resident;
    const ResidentGuard guard{resident};

    // The sample profile: what /save writes for the three monitors.
    ::SetEnvironmentVariableW(L"KELVORA_SIM_SCENARIO", threeMonitors.c_str());
    const std::wstring sample = UserStorage() + L"\\scale-sample.kvpf";
    {
        Sample saved;
        // Held, so that the saving process ends as a second instance does.
        const unique_kernel_handle mutex(::CreateMutexW(nullptr, FALSE, L"kelvora"));
        if (!TimeSecondInstance(exe, L"/save \"" + sample + L"\"", NewLog(work, L"scale-sample"),
                                saved))
            return 1;
    }
    const std::wstring kept = work + L"\\scale-sample.kvpf";
    if (!::MoveFileExW(sample.c_str(), kept.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return Failed("the sample profile was not saved");

    const struct
    {
        const wchar_t* Scenario;
        const char* Monitors;
    } worlds[] = {{oneMonitor.c_str(), "1 monitor"}, {threeMonitors.c_str(), "3 monitors"}};
    for (const auto& world : worlds)
    {
        std::string error;
        if (!simulator::LoadScenarioFile(Narrow(world.Scenario), error))
            return Failed(error);
        const simulator::Latency latency = simulator::CurrentLatency();
        ::SetEnvironmentVariableW(L"KELVORA_SIM_SCENARIO", world.Scenario);
        for (const int profiles : {0, 100, 1000})
        {
            if (!WriteScaleProfiles(profiles, kept))
                return 1;
            std::vector<Sample> startups;
            for (int run = 0; run < repetitions; ++run)
            {
                Sample startup;
                if (!TimeStartup(exe, NewLog(work, L"scale"), latency, startup, resident))
                    return 1;
                startups.push_back(startup);
                // Only the event loop ends the instance on request.
                ::WaitForInputIdle(resident.Handle.get(), 30000);
                if (!EndResident(resident.Id))
                    return Failed("the resident instance did not end");
            }
            const std::vector<double> walls = WallTimes(startups);
            const auto [low, high] = std::minmax_element(walls.begin(), walls.end());
            const double bus = startups.front().Calls.Milliseconds(latency);
            std::printf("| %s | %d | %s (%s to %s) | %s | %s |\n", world.Monitors, profiles,
                        Figure(Median(walls)).c_str(), Figure(*low).c_str(), Figure(*high).c_str(),
                        Figure(bus).c_str(), Figure(Median(walls) - bus).c_str());
            std::fflush(stdout);
        }
    }
    RemoveScaleProfiles();
    return 0;
}

std::size_t WorkingSetOf(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(process, &counters, sizeof(counters)) ? counters.WorkingSetSize
                                                                        : 0;
}

void PressKeys(std::initializer_list<WORD> keys)
{
    // Pressed in order, released in reverse, as fingers do.
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (const WORD key : keys)
        add(key, false);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        add(*key, true);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

BOOL CALLBACK FindTrayIcon(HWND window, LPARAM found)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::lstrcmpW(name, L"__winex11_tray_icon") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A real press on the icon in Wine's notification area.
bool ClickTrayIcon()
{
    HWND icon = nullptr;
    if (HWND tray = ::FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr))
        ::EnumChildWindows(tray, FindTrayIcon, reinterpret_cast<LPARAM>(&icon));
    RECT rect{};
    if (!icon || !::GetWindowRect(icon, &rect))
        return false;
    ::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return ::SendInput(2, inputs, sizeof(INPUT)) == 2;
}

// Returns once the program has finished hiding, not when the panel's style loses WS_VISIBLE:
// Wine's X11 driver then still has to unmap the window, and with no window manager (Xvfb) it
// first waits 2 s for a confirmation of the earlier map that never comes. A message answered by
// the panel's thread shows it is back in its loop, so the next step times only its own action.
bool Hide(HWND panel)
{
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(panel, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, TimeoutMilliseconds, &answer);
    return WaitUntil([&] { return !::IsWindowVisible(panel); }) &&
           ::SendMessageTimeoutW(panel, WM_NULL, 0, 0, SMTO_NORMAL, TimeoutMilliseconds, &answer) !=
               0;
}

int Memory(const std::wstring& exe, const std::wstring& reference, const std::wstring& scenario,
           const std::wstring& work)
{
    if (InstanceRunning())
        return Failed("kelvora.exe is already running in this prefix");
    ::SetEnvironmentVariableW(L"KELVORA_SIM_SCENARIO", scenario.c_str());
    ::SetEnvironmentVariableW(L"KELVORA_SIM_STATE", nullptr);
    NewLog(work, L"memory");
    MarkHelpShown();

    const unique_kernel_handle end(
        ::CreateEventW(nullptr, TRUE, FALSE, L"KelvoraWindowReferenceEnd"));
    const std::wstring output = work + L"\\window-reference.txt";
    ::DeleteFileW(output.c_str());
    const Process window = Start(reference, L"\"" + output + L"\" resident");
    if (!window.Handle || !WaitUntil([&] { return TrayIconCount() > 0; }) ||
        ::WaitForInputIdle(window.Handle.get(), TimeoutMilliseconds) != 0)
        return Failed("the window reference did not start");
    const std::size_t referenceSet = WorkingSetOf(window.Handle.get());
    ::SetEvent(end.get());
    if (!Exited(window, TimeoutMilliseconds) || !WaitUntil([] { return TrayIconCount() == 0; }))
        return Failed("the window reference did not end");

    Process resident = Start(exe, L"");
    const ResidentGuard guard{resident};
    if (!resident.Handle || !WaitUntil([] { return TrayIconCount() > 0; }) ||
        ::WaitForInputIdle(resident.Handle.get(), TimeoutMilliseconds) != 0)
        return Failed("kelvora.exe did not start");
    const std::size_t idle = WorkingSetOf(resident.Handle.get());
    HWND panel = PanelOf(resident.Id);
    PressKeys({VK_LWIN, VK_F3});
    if (!WaitUntil([&] { return ::IsWindowVisible(panel) != FALSE; }) || !Hide(panel))
        return Failed("the panel did not show and hide");
    ::WaitForInputIdle(resident.Handle.get(), TimeoutMilliseconds);
    const std::size_t shown = WorkingSetOf(resident.Handle.get());
    if (!EndResident(resident.Id))
        return Failed("the resident instance did not end");
    const auto kib = [](std::size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; };
    std::printf("| window_reference.exe: the same hidden panel and tray icon, no logic | %s | |\n",
                kib(referenceSet).c_str());
    std::printf("| kelvora.exe, resident and idle after start-up | %s | %s |\n", kib(idle).c_str(),
                kib(idle - std::min(idle, referenceSet)).c_str());
    std::printf("| kelvora.exe, after its panel was shown once and hidden | %s | %s |\n",
                kib(shown).c_str(), kib(shown - std::min(shown, referenceSet)).c_str());
    return 0;
}

// The lines the log gained since a count of them, and when the last of them appeared.
struct Watch
{
    std::wstring Log;
    std::size_t Before = 0;
    std::vector<std::string> Since() const
    {
        auto lines = LogLines(Log);
        lines.erase(lines.begin(),
                    lines.begin() + static_cast<std::ptrdiff_t>(std::min(Before, lines.size())));
        return lines;
    }
};

int Respond(const std::wstring& exe, const std::wstring& scenario, const std::wstring& work,
            int repetitions)
{
    if (InstanceRunning())
        return Failed("kelvora.exe is already running in this prefix");
    std::string error;
    if (!simulator::LoadScenarioFile(Narrow(scenario), error))
        return Failed(error);
    const simulator::Latency latency = simulator::CurrentLatency();
    ::SetEnvironmentVariableW(L"KELVORA_SIM_SCENARIO", scenario.c_str());
    ::SetEnvironmentVariableW(L"KELVORA_SIM_STATE", nullptr);
    const std::wstring log = NewLog(work, L"respond");
    MarkHelpShown();
    Process resident = Start(exe, L"");
    const ResidentGuard guard{resident};
    if (!resident.Handle || !WaitUntil([] { return TrayIconCount() > 0; }) ||
        ::WaitForInputIdle(resident.Handle.get(), TimeoutMilliseconds) != 0)
        return Failed("kelvora.exe did not start");
    HWND panel = PanelOf(resident.Id);
    HWND slider = ::GetDlgItem(panel, 102);

    struct Series
    {
        const char* What;
        std::vector<double> Wall, Bus;
    };
    Series trayCached{
        "a press on the tray icon until the panel is visible, refresh skipped", {}, {}},
        trayRead{"a press on the tray icon until the panel is visible, refresh reading the monitor",
                 {},
                 {}},
        hotKey{"Win+F3 until the panel is visible (it always reads the monitor)", {}, {}},
        key{"the Right key on the focused brightness slider until its write reached the monitor",
            {},
            {}};
    const auto visible = [&] { return ::IsWindowVisible(panel) != FALSE; };
    // From the action until the condition holds, with the bus time of the calls meanwhile.
    const auto time = [&](Series& series, auto action, auto done) {
        const Watch watch{log, LogLines(log).size()};
        const auto begin = Clock::now();
        action();
        if (!WaitUntil([&] { return done(watch); }))
            return false;
        series.Wall.push_back(Milliseconds(Clock::now() - begin));
        series.Bus.push_back(CountBusCalls(watch.Since()).Milliseconds(latency));
        return true;
    };
    const auto focus = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return ::GetGUIThreadInfo(::GetWindowThreadProcessId(panel, nullptr), &info)
                   ? info.hwndFocus
                   : nullptr;
    };
    const auto focusSlider = [&] {
        for (int presses = 0; presses < 30; ++presses)
        {
            const HWND before = focus();
            if (before == slider)
                return true;
            PressKeys({VK_TAB});
            if (!WaitUntil([&] { return focus() != before; }))
                return false;
        }
        return false;
    };
    for (int run = 0; run < repetitions; ++run)
    {
        if (!time(
                hotKey,
                [] {
                    PressKeys({VK_LWIN, VK_F3});
                },
                [&](const Watch&) { return visible(); }))
            return Failed("Win+F3 did not show the panel");
        // Ten seconds after the last refresh of the monitor, a press reads it again. The program
        // counts from the start of its read, which may come well after the keys (a hide still
        // in progress holds it), so the count here starts once the read is over.
        const auto lastRefresh = Clock::now();
        if (!focusSlider())
            return Failed("Tab did not reach the brightness slider");
        if (!time(
                key, [] { PressKeys({VK_RIGHT}); },
                [&](const Watch& watch) {
                    for (const auto& line : watch.Since())
                        if (line.starts_with("SetMonitorBrightness "))
                            return true;
                    return false;
                }))
            return Failed("the key's write never reached the monitor");
        if (!Hide(panel) ||
            !time(trayCached, ClickTrayIcon, [&](const Watch&) { return visible(); }))
            return Failed("a press on the tray icon did not show the panel");
        if (!Hide(panel))
            return Failed("the panel did not hide");
        WaitUntil([&] { return Clock::now() - lastRefresh > 10500ms; });
        if (!time(trayRead, ClickTrayIcon, [&](const Watch&) { return visible(); }) || !Hide(panel))
            return Failed("a press on the tray icon did not show the panel");
    }
    if (!EndResident(resident.Id))
        return Failed("the resident instance did not end");
    for (const Series* series : {&trayCached, &trayRead, &hotKey, &key})
    {
        std::vector<double> beyond;
        for (std::size_t i = 0; i < series->Wall.size(); ++i)
            beyond.push_back(series->Wall[i] - series->Bus[i]);
        std::printf("| %s | %s | %s | %s |\n", series->What, Figure(Median(series->Wall)).c_str(),
                    Figure(Median(series->Bus)).c_str(), Figure(Median(beyond)).c_str());
    }
    return 0;
}

int StartResident(const std::wstring& exe)
{
    if (InstanceRunning())
        return Failed("kelvora.exe is already running in this prefix");
    MarkHelpShown();
    Process resident = Start(exe, L"");
    if (!resident.Handle || !WaitUntil([&] { return TrayIconCount() > 0; }) ||
        ::WaitForInputIdle(resident.Handle.get(), 30000) != 0)
        return Failed("kelvora.exe did not start");
    std::printf("%lu\n", resident.Id);
    return 0;
}

} // namespace
} // namespace kelvora::timing

int wmain(int argc, wchar_t** argv)
{
    using namespace kelvora::timing;
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"overhead" && argc == 7)
        return Overhead(WindowsPath(argv[2]), WindowsPath(argv[3]), WindowsPath(argv[4]),
                        WindowsPath(argv[5]), std::max(1, _wtoi(argv[6])));
    if (command == L"scale" && argc == 7)
        return Scale(WindowsPath(argv[2]), WindowsPath(argv[3]), WindowsPath(argv[4]),
                     WindowsPath(argv[5]), std::max(1, _wtoi(argv[6])));
    if (command == L"memory" && argc == 6)
        return Memory(WindowsPath(argv[2]), WindowsPath(argv[3]), WindowsPath(argv[4]),
                      WindowsPath(argv[5]));
    if (command == L"respond" && argc == 6)
        return Respond(WindowsPath(argv[2]), WindowsPath(argv[3]), WindowsPath(argv[4]),
                       std::max(1, _wtoi(argv[5])));
    if (command == L"start" && argc == 3)
        return StartResident(WindowsPath(argv[2]));
    if (command == L"stop" && argc == 2)
        return EndResident(0) ? 0 : Failed("no resident instance ended");
    std::fprintf(stderr,
                 "usage: timing_driver overhead <kelvora.exe> <window_reference.exe> <scenario> "
                 "<work folder> <repetitions>\n       timing_driver scale <kelvora.exe> "
                 "<one-monitor scenario> <three-monitor scenario> <work folder> <repetitions>\n"
                 "       timing_driver memory <kelvora.exe> <window_reference.exe> <scenario> "
                 "<work folder>\n       timing_driver respond <kelvora.exe> <scenario> "
                 "<work folder> <repetitions>\n       timing_driver start <kelvora.exe>\n"
                 "       timing_driver stop\n");
    return 2;
}
