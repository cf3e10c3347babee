// Soak: many /save and /load runs of the real program as a second instance, beside a resident
// instance, against monitors whose reads and writes fail at random and answer with a small
// random delay. Every run gets its own faults, drawn from one seed that is printed;
// KELVORA_SOAK_SEED replays a failure, KELVORA_SOAK_RUNS sets the number of runs.

#include "running_instance.h"

#include "profiles/profile_file.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

namespace kelvora::e2e
{
namespace
{

namespace fs = std::filesystem;

constexpr int DefaultRuns = 50;
const std::wstring ProfileNames[] = {L"soak-a", L"soak-b"};

// What /save and /load call on a monitor handle: the reads, the writes and the store.
constexpr const char* FaultyFunctions[] = {
    "GetMonitorBrightness",       "GetMonitorContrast",
    "GetMonitorColorTemperature", "GetVCPFeatureAndVCPFeatureReply",
    "SetMonitorBrightness",       "SetMonitorContrast",
    "SetMonitorColorTemperature", "SetVCPFeature",
    "SaveCurrentMonitorSettings",
};
constexpr int VcpCodes[] = {0x10, 0x12, 0x16, 0x18, 0x1A, 0x60, 0x62};

std::uint32_t SoakSeed()
{
    const std::string text = EnvironmentValue("KELVORA_SOAK_SEED");
    return text.empty() ? std::random_device{}() : static_cast<std::uint32_t>(std::stoul(text));
}

int SoakRuns()
{
    const std::string text = EnvironmentValue("KELVORA_SOAK_RUNS");
    return text.empty() ? DefaultRuns : std::stoi(text);
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The base scenario with a delay of a few milliseconds per call and, on every monitor, one to
// four rules that fail every n-th call of a read or write, some limited to one VCP code. A
// process calls most functions only a few times per monitor, hence the small n.
std::string FaultyScenario(const std::string& base, std::mt19937& random)
{
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::ostringstream out;
    out << "latency read " << pick(0, 3) << "\nlatency write " << pick(0, 3) << "\nlatency save "
        << pick(0, 10) << "\n";
    std::istringstream lines(base);
    for (std::string line; std::getline(lines, line);)
    {
        out << line << "\n";
        if (Trimmed(line) != "monitor")
            continue;
        for (int rules = pick(1, 4); rules > 0; --rules)
        {
            const std::string function =
                FaultyFunctions[pick(0, static_cast<int>(std::size(FaultyFunctions)) - 1)];
            out << "    fault " << function;
            if (function.find("VCP") != std::string::npos && pick(0, 1) == 1)
                out << " " << VcpCodes[pick(0, static_cast<int>(std::size(VcpCodes)) - 1)];
            out << " every " << pick(1, 3) << "\n";
        }
    }
    return out.str();
}

// The lines of a scenario that this test added, and the displays they belong to.
std::string FaultsOf(const std::string& scenario)
{
    std::istringstream lines(scenario);
    std::string faults;
    for (std::string line; std::getline(lines, line);)
    {
        const std::string setting = Trimmed(line);
        if (setting.starts_with("latency") || setting.starts_with("fault") ||
            setting.starts_with("display"))
            faults += line + "\n";
    }
    return faults;
}

fs::path ProfilePath(const std::wstring& name)
{
    return UserStorage() / (name + L".kvpf");
}

// Only whole profiles and the first-run marker: a temporary or half-written file left behind
// would show up here under another name.
::testing::AssertionResult StorageHoldsOnlyProfiles()
{
    std::string strays;
    for (const auto& entry : fs::directory_iterator(UserStorage()))
    {
        const std::wstring name = entry.path().filename().wstring();
        const bool known = name == L"HelpShown" || name == ProfileNames[0] + L".kvpf" ||
                           name == ProfileNames[1] + L".kvpf";
        if (!known)
            strays += " " + Narrow(name);
    }
    if (strays.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left in the storage folder:" << strays;
}

bool IsPercent(std::int64_t value)
{
    return value == -1 || (value >= 0 && value <= 100);
}

// A profile saved from the three connected monitors, whatever failed while reading them: one
// record per monitor in discovery order, no work left pending, and every value either read
// (a percentage, a preset code) or marked unreadable.
::testing::AssertionResult LoadsAsSavedFromTheMonitors(const fs::path& path,
                                                       const std::vector<MonitorDevice>& devices)
{
    MonitorControlsList list;
    if (!LoadProfile(list, path.u16string()))
        return ::testing::AssertionFailure() << Narrow(path.wstring()) << " does not load";
    if (list.size() != devices.size())
        return ::testing::AssertionFailure()
               << Narrow(path.wstring()) << " holds " << list.size() << " records";
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const auto& record = list[i];
        const bool plausible = record.PendingGet == 0 && record.PendingSet == 0 &&
                               record.Number == static_cast<std::int64_t>(i + 1) &&
                               record.Device == fs::path(devices[i].Device).u16string() &&
                               IsPercent(record.Brightness) && IsPercent(record.Contrast) &&
                               IsPercent(record.Red) && IsPercent(record.Green) &&
                               IsPercent(record.Blue) && IsPercent(record.Volume) &&
                               record.Temperature >= -1 && record.Temperature <= 8;
        if (!plausible)
            return ::testing::AssertionFailure()
                   << "record " << i << " of " << Narrow(path.wstring())
                   << " is not what a save of the monitors writes:\n"
                   << ReadFile(path).value_or("");
    }
    return ::testing::AssertionSuccess();
}

TEST(Soak, LoadAndSaveRunsOverFailingMonitorsBesideTheResidentInstance)
{
    ASSERT_TRUE(HasThreeDisplays());
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    const std::uint32_t seed = SoakSeed();
    const int runs = SoakRuns();
    std::cout << "soak: " << runs << " runs, seed " << seed
              << " (replay with KELVORA_SOAK_SEED=" << seed << ")" << std::endl;
    std::mt19937 random(seed);

    ClearStorage();
    RunningInstance resident("soak-resident", "three_monitors.txt");
    ASSERT_TRUE(resident.Ready());

    const auto base = ReadFile(fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_DATA"))) /
                               "three_monitors.txt");
    ASSERT_TRUE(base.has_value());
    const fs::path scenario =
        fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_WORK"))) / "soak-scenario.txt";
    // Every run from here on, the resident instance excepted, works on these monitors; their
    // values carry over from run to run.
    const SimulatedWorld world("soak", scenario.string());

    for (int run = 0; run < runs; ++run)
    {
        // save a, load a, save b, load b, save a, ...
        const bool save = run % 2 == 0;
        const std::wstring& name = ProfileNames[(run / 2) % 2];
        const std::string faults = FaultyScenario(*base, random);
        WriteFile(scenario, faults);
        std::map<std::wstring, std::optional<std::string>> before;
        for (const auto& profile : ProfileNames)
            before[profile] = ReadFile(ProfilePath(profile));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ": " +
                     (save ? "/save " : "/load ") + Narrow(name) + " over\n" + FaultsOf(faults));

        const std::vector<std::wstring> parameters = {save ? L"/save" : L"/load", name};
        std::optional<KelvoraProcess> action(std::in_place, parameters);
        if (!action->Started())
        {
            // Wine fails a process creation now and then, before any code of the program
            // runs; a second failure in a row counts.
            std::cout << "run " << run << ": CreateProcessW failed with error "
                      << action->StartError() << "; starting kelvora.exe once more" << std::endl;
            action.emplace(parameters);
        }
        ASSERT_TRUE(action->Started())
            << "CreateProcessW failed with error " << action->StartError();
        ASSERT_TRUE(action->WaitForExit()) << "kelvora.exe did not exit";
        ASSERT_EQ(action->ExitCode(), 0u);

        ASSERT_TRUE(StorageHoldsOnlyProfiles());
        if (save)
        {
            ASSERT_TRUE(fs::exists(ProfilePath(name))) << "nothing was saved";
        }
        for (const auto& profile : ProfileNames)
        {
            // A load never writes a profile; a save writes only its own.
            if (!save || profile != name)
            {
                ASSERT_EQ(ReadFile(ProfilePath(profile)), before[profile])
                    << Narrow(profile) << " changed";
            }
            if (fs::exists(ProfilePath(profile)))
            {
                ASSERT_TRUE(LoadsAsSavedFromTheMonitors(ProfilePath(profile), devices));
            }
        }
        ASSERT_TRUE(resident.Process.Running()) << "the resident instance ended";
    }
    EXPECT_TRUE(world.NoProblems());

    // The resident instance was never disturbed: it still answers, and ends cleanly.
    ASSERT_TRUE(resident.Settle());
    ASSERT_TRUE(resident.Process.EndSession());
    EXPECT_EQ(resident.Process.ExitCode(), 0u);
}

} // namespace
} // namespace kelvora::e2e
