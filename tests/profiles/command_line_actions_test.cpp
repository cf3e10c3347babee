/*
 * Tests the command-line path from raw text to monitor state. SplitCommandLineParameters breaks
 * the line into words, CommandLineProfilePath turns each name into a file path, and
 * RunCommandLineActions runs "/load" and "/save" pairs against the shared MonitorSettings list.
 * UserProfileFolder, MonitorSettings, MonitorApi and PlatformDisplaySources are globals shared by
 * every test. Each fixture therefore sets them in SetUp and clears or restores them in TearDown.
 * The simulator-backed tests discover monitors before running actions, then count the simulator's
 * logged calls to see what actually reached a monitor.
 */
#include "profiles/command_line_actions.h"

#include "display/discovery.h"
#include "display/display_sources.h"
#include "display/monitor_api.h"
#include "display/sync.h"
#include "model/monitor_controls.h"
#include "profile_test_support.h"
#include "profiles/apply_profile.h"
#include "profiles/profile_file.h"
#include "profiles/storage_folders.h"
#include "simulator/simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kelvora
{
namespace
{

using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;
using Words = std::vector<std::u16string>;

TEST(SplitCommandLineParametersTest, SplitsAtSpacesOutsideQuotesAndDropsTheProgramName)
{
    // Each row pairs a raw line with the words expected once the first word, the program name, is
    // dropped; a quoted program path containing spaces still counts as one word.
    struct Case
    {
        std::u16string line;
        Words words;
    } const cases[] = {
        {u"", {}},
        {u"kelvora.exe", {}},
        {u"kelvora.exe /load afternoon", {u"/load", u"afternoon"}},
        {u"  kelvora.exe   /save  b  ", {u"/save", u"b"}},
        {u"\"C:\\Program Files\\Kelvora\\kelvora.exe\" /load \"late evening\"",
         {u"/load", u"late evening"}},
        // Quotes glued to text join it into one word; the quotes are dropped.
        {u"k /load a\"b c\"d", {u"/load", u"ab cd"}},
        {u"k \"/lo\"ad x", {u"/load", u"x"}},
        // A quote left open runs to the end of the line.
        {u"k /load \"late evening  /save x", {u"/load", u"late evening  /save x"}},
        // An empty pair of quotes is an empty word.
        {u"k /load \"\" /save x", {u"/load", u"", u"/save", u"x"}},
        // Backslashes are plain characters, also before a quote.
        {u"k /load \"C:\\p\\\" x", {u"/load", u"C:\\p\\", u"x"}},
        // Only spaces separate.
        {u"k a\tb", {u"a\tb"}},
    };
    // The pointer difference &c - cases is the row's index, so a failure names the row that broke.
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLineParameters(c.line), c.words) << "case " << (&c - cases);
}

// UserProfileFolder is a fixed text here; the cases only compare the returned text with it.
class CommandLineProfilePathTest : public ::testing::Test
{
  protected:
    void SetUp() override { UserProfileFolder = u"U:\\Kelvora"; }
    // The variable is unset so that no later test sees it.
    void TearDown() override
    {
        UserProfileFolder.clear();
        testing::UnsetVariable("KELVORA_TEST_DIR");
    }
};

// A name with no backslash is bare: it goes into the user folder and gains ".kvpf" unless it
// already ends in exactly ".kvpf", so "afternoon.KVPF" becomes "afternoon.KVPF.kvpf". A forward
// slash does not make a path, so "C:/p/x" stays bare.
TEST_F(CommandLineProfilePathTest, BareNamesGoToTheUserFolderAndPathsStayAsTheyAre)
{
    testing::SetVariable("KELVORA_TEST_DIR", u"D:\\data");
    // Unset explicitly so the unset-reference cases hold whatever the machine's environment
    // contains.
    testing::UnsetVariable("KELVORA_UNSET_VARIABLE");
    // References are expanded before the bare-name check: "%KELVORA_TEST_DIR%" becomes "D:\data",
    // which holds a backslash and so is kept as a path. A reference to an unset variable, or an
    // empty "%%", stays in the text literally.
    struct Case
    {
        std::u16string name, path;
    } const cases[] = {
        {u"afternoon", u"U:\\Kelvora\\afternoon.kvpf"},
        {u"afternoon.kvpf", u"U:\\Kelvora\\afternoon.kvpf"},
        {u"afternoon.KVPF", u"U:\\Kelvora\\afternoon.KVPF.kvpf"},
        {u"late evening", u"U:\\Kelvora\\late evening.kvpf"},
        {u"", u"U:\\Kelvora\\.kvpf"},
        {u"C:/p/x", u"U:\\Kelvora\\C:/p/x.kvpf"},
        {u"C:\\p\\x", u"C:\\p\\x"},
        {u"sub\\x", u"sub\\x"},
        {u"%KELVORA_TEST_DIR%\\x.kvpf", u"D:\\data\\x.kvpf"},
        // A variable can turn a bare name into a path.
        {u"%KELVORA_TEST_DIR%", u"D:\\data"},
        {u"%KELVORA_UNSET_VARIABLE%", u"U:\\Kelvora\\%KELVORA_UNSET_VARIABLE%.kvpf"},
        {u"a%KELVORA_UNSET_VARIABLE%b", u"U:\\Kelvora\\a%KELVORA_UNSET_VARIABLE%b.kvpf"},
        // The "%" closing an unset reference does not open another.
        {u"%KELVORA_UNSET_VARIABLE%KELVORA_TEST_DIR%",
         u"U:\\Kelvora\\%KELVORA_UNSET_VARIABLE%KELVORA_TEST_DIR%.kvpf"},
        {u"%%KELVORA_TEST_DIR%\\x", u"%%KELVORA_TEST_DIR%\\x"},
        {u"%KELVORA_TEST_DIR%%\\x", u"D:\\data%\\x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineProfilePath(c.name), c.path) << "case " << (&c - cases);
}

// With no user folder, a bare name maps to the empty path, while a name containing a backslash is
// still returned unchanged.
TEST_F(CommandLineProfilePathTest, BareNamesGoNowhereWhenTheUserFolderIsOff)
{
    UserProfileFolder.clear();
    EXPECT_EQ(CommandLineProfilePath(u"afternoon"), u"");
    EXPECT_EQ(CommandLineProfilePath(u"C:\\p\\x"), u"C:\\p\\x");
}

// Without monitor functions the synchronisation does nothing, so the files and the list show
// exactly what the actions did.
class RunCommandLineActionsTest : public ::testing::Test
{
  protected:
    // A fresh folder per test, so user.Names() lists only files this test wrote.
    TemporaryFolder user;

    void SetUp() override
    {
        UserProfileFolder = user.Text();
        // Starts every test from an empty list, so what a test finds there came from its own
        // actions.
        MonitorSettings.clear();
        MonitorApi = {};
    }

    void TearDown() override
    {
        UserProfileFolder.clear();
        MonitorSettings.clear();
    }

    // Writes a profile whose records carry the given Numbers and PendingSet 5. A load must replace
    // that 5 with FlagAll, and the keyword test checks this on every loaded record.
    void WriteProfile(std::u16string_view name, std::vector<std::int64_t> numbers)
    {
        MonitorControlsList list;
        for (const auto number : numbers)
        {
            MonitorControls& record = list.emplace_back();
            record.Number = number;
            record.PendingSet = 5;
        }
        WriteBytes(user.Native(name), ProfileText(list));
    }

    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros only work in functions
    // returning void. On a parse failure the list stays empty, since ParseProfile leaves it alone.
    MonitorControlsList ReadProfile(std::u16string_view name)
    {
        MonitorControlsList list;
        EXPECT_TRUE(ParseProfile(ReadBytes(user.Native(name)), list));
        return list;
    }

    // Reduces records to their Numbers so comparisons and failure output stay short.
    static std::vector<std::int64_t> Numbers(const MonitorControlsList& list)
    {
        std::vector<std::int64_t> numbers;
        for (const auto& record : list)
            numbers.push_back(record.Number);
        return numbers;
    }
};

// Keywords match "/load" case-insensitively and nothing else: "-load", "/loads", a lone name or no
// words load nothing. The name keeps its case when it finds "Afternoon.kvpf".
TEST_F(RunCommandLineActionsTest, KeywordsIgnoreCaseAndNamesKeepIt)
{
    WriteProfile(u"Afternoon.kvpf", {1, 2});
    struct Case
    {
        Words parameters;
        std::vector<std::int64_t> loaded;
    } const cases[] = {
        {{u"/load", u"Afternoon"}, {1, 2}},
        {{u"/LOAD", u"Afternoon"}, {1, 2}},
        {{u"/Load", u"Afternoon.kvpf"}, {1, 2}},
        {{u"-load", u"Afternoon"}, {}},
        {{u"/loads", u"Afternoon"}, {}},
        {{u"Afternoon"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
    {
        // Cleared per row so that a row that loads nothing shows an empty list, not the previous
        // row's.
        MonitorSettings.clear();
        RunCommandLineActions(c.parameters);
        EXPECT_EQ(Numbers(MonitorSettings), c.loaded) << "case " << (&c - cases);
        for (const auto& record : MonitorSettings)
            EXPECT_EQ(record.PendingSet, FlagAll);
    }
    // Only the file written at the start exists, so no row wrote a file.
    EXPECT_EQ(user.Names(), std::vector<std::u16string>{u"Afternoon.kvpf"});
}

TEST_F(RunCommandLineActionsTest, ActionsRunStrictlyLeftToRight)
{
    WriteProfile(u"a.kvpf", {1, 2});
    // Load runs first, so b.kvpf holds the loaded records already marked FlagAll.
    RunCommandLineActions({u"/load", u"a", u"/save", u"b"});
    const MonitorControlsList saved = ReadProfile(u"b.kvpf");
    EXPECT_EQ(Numbers(saved), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(saved[0].PendingSet, FlagAll);

    MonitorSettings.clear();
    // Reversed, the save runs on the cleared list and writes "[]" before the load fills the list.
    RunCommandLineActions({u"/save", u"c", u"/load", u"a"});
    EXPECT_EQ(ReadBytes(user.Native(u"c.kvpf")), "[]");
    EXPECT_EQ(Numbers(MonitorSettings), (std::vector<std::int64_t>{1, 2}));
}

// The first "/load" takes "/save" as its name, a bare name whose file is missing, so that load
// fails and no save happens; only "/load a" takes effect.
TEST_F(RunCommandLineActionsTest, EachKeywordTakesTheNextParameterAsItsName)
{
    WriteProfile(u"a.kvpf", {1});
    RunCommandLineActions({u"/load", u"/save", u"/load", u"a"});
    EXPECT_EQ(Numbers(MonitorSettings), std::vector<std::int64_t>{1});
    EXPECT_EQ(user.Names(), std::vector<std::u16string>{u"a.kvpf"});
}

TEST_F(RunCommandLineActionsTest, AFailedLoadKeepsTheListItHad)
{
    WriteProfile(u"a.kvpf", {1, 2});
    WriteBytes(user.Native(u"broken.kvpf"), "[{\"Number\": 7}");
    // "missing" has no file and "broken" lacks its closing bracket; both loads fail and leave a's
    // two records.
    RunCommandLineActions({u"/load", u"a", u"/load", u"missing", u"/load", u"broken"});
    EXPECT_EQ(Numbers(MonitorSettings), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(MonitorSettings[1].PendingSet, FlagAll);
}

// A keyword with no word after it gets the empty name, which maps to ".kvpf" in the user folder.
TEST_F(RunCommandLineActionsTest, SaveAsTheLastWordUsesTheEmptyName)
{
    WriteProfile(u"a.kvpf", {3});
    RunCommandLineActions({u"/load", u"a", u"/save"});
    EXPECT_EQ(Numbers(ReadProfile(u".kvpf")), std::vector<std::int64_t>{3});

    MonitorSettings.clear();
    RunCommandLineActions({u"/load"});
    EXPECT_EQ(Numbers(MonitorSettings), std::vector<std::int64_t>{3});
}

TEST_F(RunCommandLineActionsTest, QuotedNamesAndEnvironmentReferences)
{
    WriteProfile(u"late evening.kvpf", {4});
    // The quoted name reaches the action as the single word "late evening".
    RunCommandLineActions(SplitCommandLineParameters(u"kelvora.exe /load \"late evening\""));
    EXPECT_EQ(Numbers(MonitorSettings), std::vector<std::int64_t>{4});

    TemporaryFolder elsewhere;
    testing::SetVariable("KELVORA_PROFILE_DIR", elsewhere.Text());
    // The expanded reference holds a backslash, so the path is used as it is and the file is "x",
    // not "x.kvpf".
    RunCommandLineActions({u"/save", u"%KELVORA_PROFILE_DIR%\\x"});
    testing::UnsetVariable("KELVORA_PROFILE_DIR");
    EXPECT_EQ(ReadBytes(elsewhere.Native(u"x")), ProfileText(MonitorSettings));
}

// One simulated monitor at \\.\DISPLAY1\Monitor0 whose factory defaults differ from what a
// profile writes.
class ApplyProfileTest : public ::testing::Test
{
  protected:
    // Each PauseAfterFactoryReset call lands here instead of sleeping; an empty vector means no
    // reset pause was asked for.
    std::vector<int> pauses;

    void SetUp() override
    {
        std::string error;
        // The scenario's brightness line starts the monitor at 50, the value the tests reset it to
        // and later expect as stored.
        ASSERT_TRUE(simulator::LoadScenario("display \\\\.\\DISPLAY1\n"
                                            "  monitor\n"
                                            "    brightness 0 50 100\n"
                                            "    default brightness 90\n",
                                            "one.txt", error))
            << error;
        MonitorApi = simulator::Api();
        PlatformDisplaySources = simulator::Sources();
        // Kept so TearDown can put the real pause hook back.
        savedPause = PauseAfterFactoryReset;
        PauseAfterFactoryReset = [this](int milliseconds) { pauses.push_back(milliseconds); };
        MonitorSettings.clear();
        // Emptied so that DiscoverMonitors in a test starts from no known monitors.
        PhysicalMonitors.clear();
        // Counts in Calls then cover only what the test itself caused.
        simulator::ClearCallLog();
    }

    // Physical monitors are released before MonitorApi and the sources are emptied.
    void TearDown() override
    {
        PauseAfterFactoryReset = savedPause;
        ReleasePhysicalMonitors();
        MonitorApi = {};
        PlatformDisplaySources = {};
        MonitorSettings.clear();
        UserProfileFolder.clear();
    }

    // A record for the simulated monitor that asks for brightness 20, with Reset 1 and PendingSet
    // FlagReset: a profile requesting a factory reset.
    static MonitorControls ProfileRecord()
    {
        MonitorControls record;
        record.Number = 1;
        record.Device = u"\\\\.\\DISPLAY1\\Monitor0";
        record.MaxBrightness = 100;
        record.Brightness = 20;
        record.Reset = 1;
        record.PendingSet = FlagReset;
        return record;
    }

    // Counts the simulator's logged calls to the named function.
    static int Calls(std::string_view function)
    {
        const auto& log = simulator::CallLog();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [&](const auto& call) { return call.Function == function; }));
    }

  private:
    std::function<void(int)> savedPause;
};

// For either saveToMonitor value, applying the reset profile writes brightness 20, never calls a
// factory-reset function or pauses, and stores to the monitor only when asked. Afterwards the
// record has PendingSet 0 and Reset 0.
TEST_F(ApplyProfileTest, WritesEveryValueAndNeverResets)
{
    for (const bool saveToMonitor : {false, true})
    {
        simulator::ClearCallLog();
        // Back to the scenario's value, so that this pass has to write the profile's again.
        simulator::Monitor(0).Current.Brightness = 50;
        MonitorSettings = {ProfileRecord()};
        ApplyLoadedProfile(MonitorSettings, saveToMonitor);
        EXPECT_EQ(Calls("RestoreMonitorFactoryDefaults"), 0);
        EXPECT_EQ(Calls("RestoreMonitorFactoryColorDefaults"), 0);
        EXPECT_TRUE(pauses.empty());
        EXPECT_EQ(simulator::Monitor(0).Current.Brightness, 20u);
        EXPECT_EQ(Calls("SaveCurrentMonitorSettings"), saveToMonitor ? 1 : 0);
        ASSERT_EQ(MonitorSettings.size(), 1u);
        EXPECT_EQ(MonitorSettings[0].PendingSet, 0);
        EXPECT_EQ(MonitorSettings[0].Reset, 0);
    }
}

// Current and stored brightness both end at 20: a command-line load stores the profile's values in
// the monitor, but does not reset it.
TEST_F(ApplyProfileTest, CommandLineLoadOfAResetProfileDoesNotReset)
{
    TemporaryFolder user;
    UserProfileFolder = user.Text();
    WriteBytes(user.Native(u"r.kvpf"), ProfileText({ProfileRecord()}));
    RunCommandLineActions({u"/load", u"r"});
    EXPECT_EQ(Calls("RestoreMonitorFactoryDefaults"), 0);
    EXPECT_EQ(simulator::Monitor(0).Current.Brightness, 20u);
    EXPECT_EQ(simulator::Monitor(0).Stored.Brightness, 20u);
}

// A scheduler's "/load" or "/save" leaves every monitor with its settings stored, whatever the
// profile held: a failed load applies the list as it was, and a save stores before it reads.
TEST_F(ApplyProfileTest, CommandLineActionsHaveEveryMonitorStoreItsSettings)
{
    TemporaryFolder user;
    UserProfileFolder = user.Text();
    // Cut off after the first record, so the file never parses.
    WriteBytes(user.Native(u"broken.kvpf"), "[{\"Number\": 1},");
    const Words cases[] = {
        {u"/load", u"missing"},
        {u"/load", u"broken"},
        {u"/save", u"evening"},
    };
    for (const Words& parameters : cases)
    {
        // The keyword is narrowed to char text for the trace; "/load" and "/save" are plain ASCII.
        SCOPED_TRACE(std::string(parameters[0].begin(), parameters[0].end()));
        simulator::ClearCallLog();
        // Stored starts at 0, so finding 50 afterwards proves a store of the current value
        // happened.
        simulator::Monitor(0).Stored.Brightness = 0;
        DiscoverMonitors();
        MonitorSettings.clear();
        RunCommandLineActions(parameters);
        // Exactly one store per action list, whether the load failed or a save ran.
        EXPECT_EQ(Calls("SaveCurrentMonitorSettings"), 1);
        EXPECT_EQ(simulator::Monitor(0).Stored.Brightness, 50u);
    }
}

// A profile of 1024 records applied while a monitor it lacks is connected gains that monitor's
// record; saved, it would hold 1025 records, which no load accepts.
TEST_F(ApplyProfileTest, ASaveThatWouldOutgrowAProfileKeepsTheFile)
{
    TemporaryFolder user;
    UserProfileFolder = user.Text();
    MonitorControls absent;
    absent.Device = u"\\\\.\\DISPLAY9\\Monitor0";
    // MaxProfileRecords records for DISPLAY9, which the scenario lacks, so none of them matches
    // the connected monitor.
    const MonitorControlsList full(MaxProfileRecords, absent);
    const std::string text = ProfileText(full);
    WriteBytes(user.Native(u"big.kvpf"), text);
    DiscoverMonitors();

    // The load appends a record for the connected DISPLAY1 monitor, giving 1024 + 1 = 1025
    // records, one more than the limit the save must keep.
    RunCommandLineActions({u"/load", u"big", u"/save", u"big"});

    EXPECT_EQ(MonitorSettings.size(), MaxProfileRecords + 1);
    // Compared with == so that a failure does not print a mebibyte of text.
    EXPECT_TRUE(ReadBytes(user.Native(u"big.kvpf")) == text) << "the profile was replaced";
    EXPECT_EQ(user.Names(), std::vector<std::u16string>{u"big.kvpf"});
}

// A scheduled "/save" while the monitors sleep, or in a session that shows none, must not
// replace a good profile with nothing; a new name still gets its file.
TEST(SaveWithoutAnswersTest, KeepsAnExistingProfileWhenNoMonitorAnswered)
{
    const std::string answering = "display \\\\.\\DISPLAY1\n  monitor\n    brightness 0 40 100\n";
    // A monitor that never answers a read.
    const std::string silent = "display \\\\.\\DISPLAY1\n  monitor\n    never-answers\n";
    struct Case
    {
        const char* name;
        std::string scenario;
        Words parameters;
        // Whether evening.kvpf ends up holding the current list or keeps its good text.
        bool replaced;
    } const cases[] = {
        {"no monitor found",
         "display \\\\.\\DISPLAY1\n  fault GetNumberOfPhysicalMonitorsFromHMONITOR always\n"
         "  monitor\n",
         {u"/save", u"evening"},
         false},
        {"no monitor answers",
         silent + "display \\\\.\\DISPLAY2\n  monitor\n    never-answers\n",
         {u"/save", u"evening"},
         false},
        {"the other profile knows no connected monitor",
         "display \\\\.\\DISPLAY2\n  monitor\n    never-answers\n",
         {u"/load", u"other", u"/save", u"evening"},
         false},
        {"one of two monitors answers",
         silent + "display \\\\.\\DISPLAY2\n  monitor\n",
         {u"/save", u"evening"},
         true},
        {"a monitor that answers a single read: its input",
         silent + "display \\\\.\\DISPLAY2\n  monitor\n    volume unsupported\n"
                  "    fault GetMonitorColorTemperature always\n"
                  "    fault GetMonitorBrightness always\n    fault GetMonitorContrast always\n"
                  "    fault GetVCPFeatureAndVCPFeatureReply 0x10 always\n"
                  "    fault GetVCPFeatureAndVCPFeatureReply 0x12 always\n"
                  "    fault GetVCPFeatureAndVCPFeatureReply 0x16 always\n"
                  "    fault GetVCPFeatureAndVCPFeatureReply 0x18 always\n"
                  "    fault GetVCPFeatureAndVCPFeatureReply 0x1A always\n",
         {u"/save", u"evening"},
         true},
        {"an answering monitor", answering, {u"/save", u"evening"}, true},
        // Zero is an answer: a monitor dimmed, muted and on custom gains of 0.
        {"a monitor that reads 0 everywhere",
         "display \\\\.\\DISPLAY1\n  monitor\n    brightness 0 0 100\n"
         "    contrast 0 0 100\n    preset 0\n    red 0 100\n    green 0 100\n"
         "    blue 0 100\n    volume 0 100\n    input 0\n",
         {u"/save", u"evening"},
         true},
        // The settings of a loaded profile for a connected monitor are settings all the same.
        {"a loaded profile for a silent monitor",
         silent,
         {u"/load", u"other", u"/save", u"evening"},
         true},
    };
    // No fixture here, so each row sets up its own folder, scenario and globals and clears them at
    // the end of the loop body.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder user;
        UserProfileFolder = user.Text();
        MonitorSettings.clear();
        PhysicalMonitors.clear();
        std::string error;
        ASSERT_TRUE(simulator::LoadScenario(c.scenario, "monitors.txt", error)) << error;
        MonitorApi = simulator::Api();
        PlatformDisplaySources = simulator::Sources();
        DiscoverMonitors();
        // other.kvpf holds brightness 70 for DISPLAY1's monitor; the "/load other" rows use it.
        MonitorControls known;
        known.Device = u"\\\\.\\DISPLAY1\\Monitor0";
        known.MaxBrightness = 100;
        known.Brightness = 70;
        WriteBytes(user.Native(u"other.kvpf"), ProfileText({known}));
        // A valid profile of one empty record, distinct from anything a save could write in these
        // rows.
        const std::string good = "[\r\n  {}\r\n]";
        WriteBytes(user.Native(u"evening.kvpf"), good);

        RunCommandLineActions(c.parameters);
        if (c.replaced)
            EXPECT_EQ(ReadBytes(user.Native(u"evening.kvpf")), ProfileText(MonitorSettings));
        else
            EXPECT_EQ(ReadBytes(user.Native(u"evening.kvpf")), good);

        // Whatever was heard, a name without a file gets one.
        RunCommandLineActions({u"/save", u"dawn"});
        // dawn.kvpf did not exist, so the save writes it even when no monitor answered.
        EXPECT_EQ(ReadBytes(user.Native(u"dawn.kvpf")), ProfileText(MonitorSettings));

        // Released before the simulator's functions and sources are removed, as in
        // ApplyProfileTest.
        ReleasePhysicalMonitors();
        MonitorApi = {};
        PlatformDisplaySources = {};
        MonitorSettings.clear();
        UserProfileFolder.clear();
    }
}

} // namespace
} // namespace kelvora
