// /save and /load from the command line, run while another instance is resident, as a
// scheduler would run them.

#include "running_instance.h"

#include <filesystem>

namespace kelvora::e2e
{
namespace
{

namespace fs = std::filesystem;
using Writes = std::vector<std::string>;

// The resident instance is started once for the whole suite and stays running while each test
// starts kelvora.exe separately with /save or /load; TearDown checks after every test that those
// runs left it alive.
class CommandLine : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Storage is cleared before the resident starts, so the suite begins with no profiles from
        // an earlier run.
        ClearStorage();
        resident = std::make_unique<RunningInstance>("command-line-resident", "three_monitors.txt");
    }
    static void TearDownTestSuite() { resident.reset(); }
    void SetUp() override
    {
        // Each test indexes three monitors, so it stops before doing anything if the scenario did
        // not provide them or the resident is not ready.
        ASSERT_TRUE(HasThreeDisplays());
        ASSERT_TRUE(resident->Ready());
    }
    void TearDown() override
    {
        EXPECT_TRUE(resident->Process.Running()) << "the resident instance ended";
    }

    // Runs kelvora.exe with the parameters (over the monitors of the last SimulatedWorld made);
    // it must exit with code 0.
    static ::testing::AssertionResult Run(const std::vector<std::wstring>& parameters)
    {
        // A separate process from the resident; each failed step returns its reason, so
        // ASSERT_TRUE(Run(...)) prints why it failed.
        KelvoraProcess action(parameters);
        if (!action.Started())
            return ::testing::AssertionFailure() << "kelvora.exe could not be started";
        if (!action.WaitForExit())
            return ::testing::AssertionFailure() << "kelvora.exe did not exit";
        if (action.ExitCode() != 0)
            return ::testing::AssertionFailure() << "exit code " << action.ExitCode();
        return ::testing::AssertionSuccess();
    }

    static inline std::unique_ptr<RunningInstance> resident;
};

TEST_F(CommandLine, SaveWritesTheValuesOfEveryMonitor)
{
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    // The world is made before Run, since Run works over the monitors of the last SimulatedWorld
    // made.
    const SimulatedWorld world("save", "three_monitors.txt");
    ASSERT_TRUE(Run({L"/save", L"evening"}));

    const auto records = ReadProfile(UserStorage() / "evening.kvpf");
    ASSERT_TRUE(records.has_value()) << "evening.kvpf is missing or not the program's JSON";
    ASSERT_EQ(records->size(), 3u);
    for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
    {
        SCOPED_TRACE(monitor);
        const auto& saved = (*records)[static_cast<std::size_t>(monitor)];
        auto expected = ScenarioRecord(monitor);
        const auto& device = devices[static_cast<std::size_t>(monitor)];
        // Record values are compared as raw JSON text, so string fields need their quotes added
        // here.
        expected["Device"] = "\"" + Narrow(device.Device) + "\"";
        expected["DevicePath"] = "\"" + Narrow(device.DevicePath) + "\"";
        EXPECT_TRUE(RecordHas(saved, expected));
        const std::string string = Narrow(device.String);
        ASSERT_TRUE(saved.contains("Name"));
        // The saved Name must end with the device string in parentheses followed by the closing
        // quote: a String of X gives a Name ending in ` (X)"`.
        EXPECT_TRUE(saved.at("Name").ends_with(" (" + string + ")\"")) << saved.at("Name");
    }
    // Saving changes no monitor: each stores its own settings and gets its read-back preset.
    const auto calls = world.ReadCalls();
    for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
    {
        EXPECT_EQ(WritesOf(calls, monitor), (Writes{"SaveCurrentMonitorSettings",
                                                    "SetMonitorColorTemperature " +
                                                        ScenarioRecord(monitor).at("Temperature")}))
            << "monitor " << monitor << "\n"
            << Describe(calls);
    }
}

// A profile for monitors 0 and 2; monitor 1 is not in it.
std::string EveningProfile(const std::vector<MonitorDevice>& devices)
{
    auto custom = ProfileFor(devices[0], 1);
    custom["MaxBrightness"] = "200";
    custom["Brightness"] = "10";
    custom["Contrast"] = "20";
    custom["Temperature"] = "0";
    custom["Red"] = "30";
    custom["Green"] = "40";
    custom["Blue"] = "50";
    custom["Volume"] = "35";
    custom["Input"] = "16";
    // A preset: its gains are not sent; no volume and no input either.
    auto preset = ProfileFor(devices[2], 3);
    preset["MinBrightness"] = "10";
    preset["MaxBrightness"] = "110";
    preset["Brightness"] = "100";
    preset["MaxContrast"] = "200";
    preset["Contrast"] = "0";
    preset["Temperature"] = "5";
    preset["Red"] = "90";
    preset["Volume"] = "-1";
    preset["Input"] = "0";
    return ProfileText({custom, preset});
}

TEST_F(CommandLine, LoadWritesEveryStoredValueInOrderAndHasTheMonitorsSaveThem)
{
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    WriteFile(UserStorage() / "evening.kvpf", EveningProfile(devices));
    WriteFile(UserStorage() / "late evening.kvpf", EveningProfile(devices));
    // Monitor 1's list shows it was only read and saved, with nothing from the profile written to
    // it; monitor 2 gets no gains, volume or input writes.
    const Writes expected[ScenarioMonitors] = {
        {"SetMonitorColorTemperature 0", "SetVCPFeature 22,30", "SetVCPFeature 24,40",
         "SetVCPFeature 26,50", "SetMonitorBrightness 20", "SetMonitorContrast 20",
         "SetVCPFeature 98,35", "SetVCPFeature 96,16", "SaveCurrentMonitorSettings"},
        // Not in the profile: read for a new record (its preset written back), and saved.
        {"SaveCurrentMonitorSettings", "SetMonitorColorTemperature 0"},
        {"SetMonitorColorTemperature 5", "SetMonitorBrightness 110", "SetMonitorContrast 0",
         "SaveCurrentMonitorSettings"},
    };
    // The switch case, a name with or without the extension, a quoted name with a space, and an
    // unknown leading parameter must all produce the same writes.
    const std::vector<std::wstring> commandLines[] = {
        {L"/load", L"evening"},
        {L"/LOAD", L"evening"},
        {L"/Load", L"evening.kvpf"},
        {L"/load", L"\"late evening\""},
        {L"unknown", L"/load", L"evening"},
    };
    for (const auto& parameters : commandLines)
    {
        std::string trace;
        for (const auto& parameter : parameters)
            trace += Narrow(parameter) + " ";
        SCOPED_TRACE(trace);
        // A new world per command line, so the calls of one run are not counted in the next.
        const SimulatedWorld world("load", "three_monitors.txt");
        ASSERT_TRUE(Run(parameters));
        const auto calls = world.ReadCalls();
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
        {
            EXPECT_EQ(WritesOf(calls, monitor), expected[monitor]) << "monitor " << monitor;
        }
        // Monitor 0's state after the run holds the values written above, in the order they were
        // written.
        EXPECT_EQ(world.Current(0), (DeviceValues{20, 20, 0, 30, 40, 50, 35, 16}));
    }
}

// The profile with that many empty records appended to its own.
std::string TrailingRecords(const std::string& profile, std::size_t count)
{
    // Cuts at the last ']' and appends ",{}" count times: "[{a}]" with count 2 becomes
    // "[{a},{},{}]".
    std::string text = profile.substr(0, profile.rfind(']'));
    for (std::size_t i = 0; i < count; ++i)
        text += ",{}";
    return text + "]";
}

TEST_F(CommandLine, AMissingOrMalformedProfileChangesNoMonitor)
{
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    const std::string valid = EveningProfile(devices);
    // nullopt means no file is written at all; the padded case totals exactly 1024*1024+1 bytes,
    // and the appended case holds 2 + 1024 records.
    const struct
    {
        const char* Name;
        std::optional<std::string> Bytes;
    } cases[] = {
        {"missing", std::nullopt},
        {"not JSON", "evening"},
        {"empty", ""},
        {"cut short", valid.substr(0, valid.size() / 2)},
        {"byte-order mark", "\xEF\xBB\xBF" + valid},
        {"trailing text", valid + " x"},
        // Valid, but beyond what a profile can be: read as unreadable.
        {"larger than 1 MiB", valid + std::string(1024 * 1024 + 1 - valid.size(), ' ')},
        {"more than 1024 records", TrailingRecords(valid, 1024)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Removed first, so the missing case finds no file and no case sees the bytes of the one
        // before.
        fs::remove(UserStorage() / "broken.kvpf");
        if (c.Bytes)
            WriteFile(UserStorage() / "broken.kvpf", *c.Bytes);
        const SimulatedWorld world("load-broken", "three_monitors.txt");
        ASSERT_TRUE(Run({L"/load", L"broken"}));
        const auto calls = world.ReadCalls();
        for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
        {
            // Every broken profile must lead to the same calls as a save: each monitor stores its
            // settings and gets its read-back preset, and nothing from the file is written.
            EXPECT_EQ(
                WritesOf(calls, monitor),
                (Writes{"SaveCurrentMonitorSettings",
                        "SetMonitorColorTemperature " + ScenarioRecord(monitor).at("Temperature")}))
                << "monitor " << monitor;
        }
    }
}

TEST_F(CommandLine, SaveWithNoMonitorAnsweringKeepsAnExistingProfile)
{
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    const std::string good = EveningProfile(devices);
    const struct
    {
        const char* Scenario;
        // The number of records a fresh profile gets in that scenario: none without monitors, one
        // per silent monitor.
        std::size_t Records; // of a new profile
    } cases[] = {
        {"no_monitors.txt", 0},
        {"silent_monitors.txt", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Scenario);
        // Restored before each case, so the byte-for-byte comparison below checks only this case's
        // save.
        WriteFile(UserStorage() / "evening.kvpf", good);
        fs::remove(UserStorage() / "dawn.kvpf");
        const SimulatedWorld world("save-unanswered", c.Scenario);
        ASSERT_TRUE(Run({L"/save", L"evening"}));
        EXPECT_EQ(ReadFile(UserStorage() / "evening.kvpf"), good);

        // A new name still gets its file, with what there is to save.
        ASSERT_TRUE(Run({L"/save", L"dawn"}));
        const auto records = ReadProfile(UserStorage() / "dawn.kvpf");
        ASSERT_TRUE(records.has_value()) << "dawn.kvpf is missing or not the program's JSON";
        ASSERT_EQ(records->size(), c.Records);
        for (const auto& record : *records)
            EXPECT_TRUE(RecordHas(record, {{"Brightness", "-1"}, {"Input", "-1"}}));
        EXPECT_TRUE(world.NoProblems());
    }
}

// A folder deeper than MAX_PATH, named as Windows lets a program name it, with "\\?\": the save
// must write there, leave nothing else behind and end normally, and the load must read it back.
TEST_F(CommandLine, SaveAndLoadWorkInAFolderBeyondMaxPath)
{
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    // The "\\?\" prefix lifts the MAX_PATH limit on Windows file calls, so the deep folder can be
    // created and named.
    const fs::path storage = L"\\\\?\\" + UserStorage().wstring();
    const fs::path folder =
        storage / std::wstring(120, L'd') / std::wstring(120, L'e') / std::wstring(40, L'f');
    // The C++ library removes no folder this deep; the other tests clear the storage folder.
    const auto removeLongFolder = [&] {
        ::DeleteFileW((folder / L"long.kvpf").c_str());
        // Deletes the file first and then each level from deepest up, stopping short of the
        // storage folder, since RemoveDirectoryW removes only empty folders.
        for (fs::path level = folder; level != storage; level = level.parent_path())
            ::RemoveDirectoryW(level.c_str());
    };
    removeLongFolder();
    fs::create_directories(folder);
    const fs::path profile = folder / L"long.kvpf";
    // At least 300 characters, well past MAX_PATH's 260, so the test really exercises the long
    // form.
    ASSERT_GE(profile.wstring().size(), 300u);
    // The listing the program itself uses: the C++ library's own cannot open such a folder.
    const auto namesInFolder = [&] {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry;
        const HANDLE found = ::FindFirstFileW((folder / L"*").c_str(), &entry);
        if (found == INVALID_HANDLE_VALUE)
            return names;
        do
            if (entry.cFileName != std::wstring(L".") && entry.cFileName != std::wstring(L".."))
                names.push_back(entry.cFileName);
        while (::FindNextFileW(found, &entry));
        ::FindClose(found);
        return names;
    };

    {
        const SimulatedWorld world("save-long-path", "three_monitors.txt");
        ASSERT_TRUE(Run({L"/save", profile.wstring()}));
        const auto records = ReadProfile(profile);
        ASSERT_TRUE(records.has_value()) << "no profile in the long folder";
        EXPECT_EQ(records->size(), 3u);
        // Exactly one name, so the save left no temporary or partial files beside the profile.
        EXPECT_EQ(namesInFolder(), std::vector<std::wstring>{L"long.kvpf"});
    }
    {
        WriteFile(profile, EveningProfile(devices));
        const SimulatedWorld world("load-long-path", "three_monitors.txt");
        ASSERT_TRUE(Run({L"/load", profile.wstring()}));
        EXPECT_EQ(world.Current(0), (DeviceValues{20, 20, 0, 30, 40, 50, 35, 16}));
        // Saved over, as a scheduler alternating two profiles would.
        ASSERT_TRUE(Run({L"/save", profile.wstring()}));
        const auto records = ReadProfile(profile);
        ASSERT_TRUE(records.has_value());
        // Record 0 now holds monitor 0's values from the load just done, showing the second save
        // replaced the file's contents.
        EXPECT_TRUE(RecordHas(records->at(0), {{"Brightness", "10"}, {"Input", "16"}}));
        EXPECT_EQ(namesInFolder(), std::vector<std::wstring>{L"long.kvpf"});
    }
    removeLongFolder();
}

} // namespace
} // namespace kelvora::e2e
