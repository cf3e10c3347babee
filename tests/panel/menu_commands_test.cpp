/*
 * Tests for BuildMenu and HandleMenuItem. The File menu holds fixed entries, then one entry per
 * profile file (user folder first, then common), numbered from 1001. Save stores the records under
 * a trimmed name, Browse Storage starts a file browser, and Quit, Help and About each do one
 * thing. A profile entry applies its file to the monitors connected now. Each test gets its own
 * temporary root whose user and common folders stand in for UserProfileFolder and
 * CommonProfileFolder.
 */
#include "panel/menu_commands.h"

#include "panel/control_handlers.h"

#include "panel_fixture.h"
#include "profiles/profile_file.h"
#include "profiles/storage_folders.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kelvora
{
namespace
{

using enum Control;
using test::Index;
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as raw bytes so line endings are compared exactly; a missing file gives
    // an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The File entries that come before any profile; separators carry id 0 and no text.
std::vector<MenuEntry> FixedFileEntries()
{
    return {{MenuSave, u"Save...", false},
            {MenuBrowseStorage, u"Browse Storage", false},
            {0, u"", true},
            {MenuQuit, u"Quit", false},
            {0, u"", true}};
}

// Separators match on the flag alone; std::ranges::equal also fails when the lengths differ.
bool SameEntries(const std::vector<MenuEntry>& a, const std::vector<MenuEntry>& b)
{
    return std::ranges::equal(a, b, [](const MenuEntry& x, const MenuEntry& y) {
        return x.Separator == y.Separator && (x.Separator || (x.Id == y.Id && x.Text == y.Text));
    });
}

class MenuCommandsTest : public test::PanelTest
{
  protected:
    fs::path root;

    void SetUp() override
    {
        PanelTest::SetUp();
        // A random number in the name keeps concurrent or repeated runs from sharing a folder.
        root =
            fs::temp_directory_path() / ("kelvora-panel-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "user");
        fs::create_directories(root / "common");
        UserProfileFolder = (root / "user").u16string();
        CommonProfileFolder = (root / "common").u16string();
    }

    void TearDown() override
    {
        // Cleared before the tree is removed so no later test finds folders that no longer exist.
        UserProfileFolder.clear();
        CommonProfileFolder.clear();
        fs::remove_all(root);
        PanelTest::TearDown();
    }

    static std::u16string InFolder(const std::u16string& folder, std::u16string_view name)
    {
        // The Windows-style path of a profile, e.g. folder + "\night.kvpf".
        return folder + u"\\" + std::u16string(name) + u".kvpf";
    }

    // The same profile file as a filesystem path, for reading and deleting its bytes.
    fs::path FileOf(const char* folder, const std::string& name) const
    {
        return root / folder / (name + ".kvpf");
    }

    // The File menu's entries; at() throws if no menu has been built yet.
    const std::vector<MenuEntry>& FileMenu() const { return view.Menus.at(0).Entries; }
};

// Profile entries are numbered from 1001, user folder first, then common. A name present in both
// folders is listed twice, and every "&" in a name is doubled so the menu shows it literally.
TEST_F(MenuCommandsTest, MenuListsFixedItemsThenUserThenCommonProfiles)
{
    struct Case
    {
        std::vector<std::u16string> user, common;
        std::vector<MenuEntry> profiles;
    } const cases[] = {
        {{}, {}, {}},
        {{u"evening"}, {u"shared"}, {{1001, u"evening", false}, {1002, u"shared", false}}},
        {{}, {u"shared"}, {{1001, u"shared", false}}},
        {{u"both"}, {u"both"}, {{1001, u"both", false}, {1002, u"both", false}}},
        // A menu takes "&" as the mark of the next letter's shortcut: shown as the name reads.
        {{u"R&D"}, {u"a&&b&"}, {{1001, u"R&&D", false}, {1002, u"a&&&&b&&", false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.profiles.size());
        // Both folders are emptied per case so files from the previous case do not add entries.
        fs::remove_all(root / "user");
        fs::remove_all(root / "common");
        fs::create_directories(root / "user");
        fs::create_directories(root / "common");
        for (const auto& name : c.user)
        {
            // An empty record list is enough to create a listed profile file.
            ASSERT_TRUE(SaveProfile({}, InFolder(UserProfileFolder, name)));
        }
        for (const auto& name : c.common)
        {
            ASSERT_TRUE(SaveProfile({}, InFolder(CommonProfileFolder, name)));
        }

        BuildMenu(view);

        ASSERT_EQ(view.Menus.size(), 2u);
        EXPECT_EQ(view.Menus[0].Title, u"File");
        std::vector<MenuEntry> expected = FixedFileEntries();
        expected.insert(expected.end(), c.profiles.begin(), c.profiles.end());
        EXPECT_TRUE(SameEntries(FileMenu(), expected));
        EXPECT_EQ(view.Menus[1].Title, u"Help");
        EXPECT_TRUE(SameEntries(view.Menus[1].Entries,
                                {{MenuHelp, u"Help...", false}, {MenuAbout, u"About", false}}));
    }
}

// The answer is trimmed before use; an empty or all-space answer saves nothing and leaves the menu
// unrebuilt. An existing file of the same name is replaced.
TEST_F(MenuCommandsTest, SaveTrimsSpacesAndSkipsEmptyAnswers)
{
    struct Case
    {
        std::u16string answer;
        std::string saved; // empty: nothing saved
        bool existing;
    } const cases[] = {
        {u"  afternoon  ", "afternoon", false},
        {u"night", "night", true},
        {u"", "", false},
        {u"    ", "", false},
    };
    LoadWorld(test::TwoMonitors);
    // The monitor was never read back after this value was set, yet the saved file must equal
    // MonitorSettings: saving writes the records as they stand.
    MonitorSettings[1].Brightness = 12; // set on the panel, not read back: saved as it stands
    for (const Case& c : cases)
    {
        SCOPED_TRACE(test::Utf8(c.answer));
        fs::remove_all(root / "user");
        fs::create_directories(root / "user");
        if (c.existing)
        {
            // Makes the "night" case overwrite a file that is already there.
            ASSERT_TRUE(SaveProfile({}, InFolder(UserProfileFolder, u"night")));
        }
        BuildMenu(view);
        const int builds = view.MenuBuilds;
        view.TextAnswer = c.answer;
        ClearLogs();

        HandleMenuItem(view, MenuSave);

        EXPECT_EQ(view.Asked,
                  (std::vector<std::u16string>{
                      u"Name", u"Name of current monitor settings (ie 'afternoon')", u""}));
        // No longer than a name whose profile fits into the user folder.
        EXPECT_EQ(view.AskedMaxLength, LongestProfileName(UserProfileFolder));
        EXPECT_GT(view.AskedMaxLength, 0u);
        EXPECT_TRUE(simulator::CallLog().empty()) << "no pass before saving";
        // Nothing saved: the folder stays empty and the menu is not rebuilt.
        if (c.saved.empty())
        {
            EXPECT_TRUE(fs::is_empty(root / "user"));
            EXPECT_EQ(view.MenuBuilds, builds);
            continue;
        }
        MonitorControlsList written;
        ASSERT_TRUE(LoadProfile(
            written, InFolder(UserProfileFolder, std::u16string(c.saved.begin(), c.saved.end()))));
        EXPECT_EQ(written, MonitorSettings);
        EXPECT_EQ(view.MenuBuilds, builds + 1);
        std::vector<MenuEntry> expected = FixedFileEntries();
        expected.push_back({1001, std::u16string(c.saved.begin(), c.saved.end()), false});
        // The rebuilt menu lists the one saved name as item 1001.
        EXPECT_TRUE(SameEntries(FileMenu(), expected));
    }
}

// Save... while no monitor is found, or none has answered a read, keeps a profile of that name
// as it is; a new name still gets its file.
TEST_F(MenuCommandsTest, SaveKeepsAnExistingProfileWhenNoMonitorAnswered)
{
    struct Case
    {
        const char* name;
        std::string scenario;
        bool replaced;
    } const cases[] = {
        {"no monitor found", "", false},
        {"no monitor answers",
         "display \\\\.\\DISPLAY1\nmonitor\nnever-answers\n"
         "display \\\\.\\DISPLAY2\nmonitor\nnever-answers\n",
         false},
        {"one monitor answers",
         "display \\\\.\\DISPLAY1\nmonitor\nnever-answers\ndisplay \\\\.\\DISPLAY2\nmonitor\n",
         true},
    };
    // Compared byte for byte, so any rewrite of "night" would show even if its contents parsed the
    // same.
    const std::string good = "[\r\n  {}\r\n]";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadWorld(c.scenario);
        fs::remove_all(root / "user");
        fs::create_directories(root / "user");
        WriteBytes(FileOf("user", "night"), good);

        // "night" already exists, while "dawn" is new.
        for (const std::u16string name : {u"night", u"dawn"})
        {
            view.TextAnswer = name;
            HandleMenuItem(view, MenuSave);
        }
        EXPECT_EQ(ReadBytes(FileOf("user", "night")),
                  c.replaced ? ProfileText(MonitorSettings) : good);
        EXPECT_EQ(ReadBytes(FileOf("user", "dawn")), ProfileText(MonitorSettings));
    }
}

// The folder path holds spaces, so it must be passed in double quotes as a single argument; the
// panel must stay open.
TEST_F(MenuCommandsTest, BrowseStorageStartsExplorerOnTheQuotedUserFolder)
{
    UserProfileFolder = u"C:\\Users\\Ann Lee\\AppData\\Roaming\\Kelvora";
    HandleMenuItem(view, MenuBrowseStorage);
    ASSERT_EQ(view.StartedPrograms.size(), 1u);
    EXPECT_EQ(view.StartedPrograms[0].first, u"explorer.exe");
    EXPECT_EQ(view.StartedPrograms[0].second, u"\"C:\\Users\\Ann Lee\\AppData\\Roaming\\Kelvora\"");
    EXPECT_EQ(view.QuitRequests, 0);
}

// Quit only asks the loop to end: no monitor calls, no control changes, no menu build.
TEST_F(MenuCommandsTest, QuitOnlyRequestsTheEndOfTheLoop)
{
    LoadWorld(test::TwoMonitors);
    HandleMenuItem(view, MenuQuit);
    EXPECT_EQ(view.QuitRequests, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(view.MenuBuilds, 0);
}

// The document beside the program is opened only when its size is above zero; -1 means missing and
// 0 means empty.
TEST_F(MenuCommandsTest, HelpOpensOnlyANonEmptyDocumentBesideTheProgram)
{
    const std::u16string document = view.Folder + u"KelvoraReadme.html";
    struct Case
    {
        std::int64_t size; // -1: missing
        bool opened;
    } const cases[] = {{-1, false}, {0, false}, {1, true}, {52000, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        view.Files.clear();
        if (c.size >= 0)
            view.Files[document] = c.size;
        view.OpenedDocuments.clear();

        HandleMenuItem(view, MenuHelp);

        EXPECT_EQ(view.OpenedDocuments,
                  c.opened ? std::vector<std::u16string>{document} : std::vector<std::u16string>{});
    }
}

// The About text must have a line above a blank line followed by the version.
TEST_F(MenuCommandsTest, AboutEndsWithTheVersionAfterABlankLine)
{
    HandleMenuItem(view, MenuAbout);
    EXPECT_EQ(view.InformationTitle, u"Kelvora");
    const std::u16string_view text = view.InformationText;
    ASSERT_TRUE(text.ends_with(u"\n\nv1.1.4"));
    EXPECT_GT(text.size(), std::u16string_view(u"\n\nv1.1.4").size()) << "a line above it";
}

// Both folders hold "day": brightness 20 in the common file, 80 in the user file. Choosing either
// entry applies the common file while it exists, falls back to the user file once it is deleted,
// and does nothing when neither is left. Applying must not trigger a factory reset, must keep the
// absent record with every pending bit set, and must force a refresh without rebuilding the
// selector or the menu.
TEST_F(MenuCommandsTest, ProfileItemAppliesTheCommonFolderFileFirst)
{
    LoadWorld(test::TwoMonitors);
    MonitorControlsList profile = MonitorSettings;
    profile.push_back(Absent(3));
    profile[0].Brightness = 20;
    // The saved Reset must not run RestoreMonitorFactoryDefaults, which would wipe the applied
    // values.
    profile[0].Reset = 1; // a saved reset must not wipe what is applied
    ASSERT_TRUE(SaveProfile(profile, InFolder(CommonProfileFolder, u"day")));
    profile[0].Brightness = 80;
    ASSERT_TRUE(SaveProfile(profile, InFolder(UserProfileFolder, u"day")));
    BuildMenu(view);
    ASSERT_EQ(view.MenuItemText(1001), u"day"); // the user folder's listing
    ASSERT_EQ(view.MenuItemText(1002), u"day");
    const int builds = view.MenuBuilds;
    // The selector shows the first monitor, so the refresh shows record 0.
    Select(MonitorSelector, 0);

    struct Step
    {
        const char* removeFirst; // folder whose file is deleted before the choice
        std::int64_t item;
        int brightness; // -1: nothing applied
        std::u16string_view shown;
    } const steps[] = {
        {nullptr, 1001, 20, u"20"},
        {"common", 1002, 80, u"80"},
        {"user", 1001, -1, u""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.item);
        if (step.removeFirst)
            fs::remove(FileOf(step.removeFirst, "day"));
        // Put back to 50 each step so the applied value is plain to see.
        simulator::Monitor(0).Current.Brightness = 50;
        const MonitorControlsList before = MonitorSettings;
        // Moving the clock lets LastRefreshTime == now prove that this step forced a refresh.
        now += 1;
        ClearLogs();

        HandleMenuItem(view, step.item);

        if (step.brightness < 0)
        {
            EXPECT_EQ(MonitorSettings, before);
            EXPECT_TRUE(simulator::CallLog().empty());
            EXPECT_TRUE(view.ControlChanges().empty());
            continue;
        }
        EXPECT_EQ(simulator::Monitor(0).Current.Brightness, static_cast<Dword>(step.brightness));
        const auto writes = WritesOn(0);
        EXPECT_EQ(std::ranges::find(writes, "RestoreMonitorFactoryDefaults"), writes.end());
        ASSERT_EQ(MonitorSettings.size(), 3u);
        EXPECT_EQ(MonitorSettings[2].PendingSet, FlagAll) << "kept for the absent monitor";
        // The forced refresh shows the monitor as read back; the selector stays as it was.
        EXPECT_EQ(LastRefreshTime, now);
        EXPECT_EQ(view.Texts[Index(BrightnessValue)], step.shown);
        EXPECT_EQ(std::ranges::count_if(
                      events, [](const std::string& e) { return e.starts_with("ClearItems"); }),
                  0);
    }
    EXPECT_EQ(view.MenuBuilds, builds);
}

// Menu texts carry doubled ampersands, so the handler must map "R&&D" back to the file R&D (20)
// and "R&&&&D" to R&&D (30); any other text here is RD (40).
TEST_F(MenuCommandsTest, AProfileWhoseNameHoldsAnAmpersandAppliesThatFile)
{
    LoadWorld(test::TwoMonitors);
    for (const auto& [name, brightness] : {std::pair{u"R&D", 20}, {u"R&&D", 30}, {u"RD", 40}})
    {
        MonitorControlsList profile = MonitorSettings;
        profile[0].Brightness = brightness;
        ASSERT_TRUE(SaveProfile(profile, InFolder(UserProfileFolder, name)));
    }
    BuildMenu(view);
    for (std::int64_t item = 1001; item <= 1003; ++item)
    {
        const std::u16string text = view.MenuItemText(item);
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        const int expected = text == u"R&&D" ? 20 : text == u"R&&&&D" ? 30 : 40;
        simulator::Monitor(0).Current.Brightness = 50;
        HandleMenuItem(view, item);
        EXPECT_EQ(simulator::Monitor(0).Current.Brightness, static_cast<Dword>(expected));
    }
}

// Found by the resident soak (seed 3): a profile saved while another set of monitors was
// connected numbers them differently from the selector. The panel showed the stale record of a
// monitor that was gone, and its controls wrote to no monitor.
TEST_F(MenuCommandsTest, AProfileSavedWithOtherMonitorsShowsAndWritesTheMonitorsConnectedNow)
{
    LoadWorld(test::TwoMonitors);
    MonitorControlsList profile = {Absent(1), MonitorSettings[0], MonitorSettings[1]};
    profile[1].Number = 2;
    profile[1].Brightness = 20;
    profile[2].Number = 3;
    ASSERT_TRUE(SaveProfile(profile, InFolder(UserProfileFolder, u"other")));
    BuildMenu(view);
    Select(MonitorSelector, 0); // "1: " and the first connected monitor
    SelectedMonitorNumber = 1;
    now += 1;
    ClearLogs();

    HandleMenuItem(view, 1001);

    EXPECT_EQ(simulator::Monitor(0).Current.Brightness, 20u);
    const auto read = CallsOn(0);
    EXPECT_NE(std::ranges::find(read, "GetMonitorBrightness"), read.end())
        << "the refresh reads the monitor the selector shows";
    EXPECT_EQ(view.Texts[Index(BrightnessValue)], u"20");
    ASSERT_EQ(MonitorSettings.size(), 3u);
    EXPECT_EQ(MonitorSettings[0].Number, 1);
    EXPECT_EQ(MonitorSettings[1].Number, 2);
    EXPECT_EQ(MonitorSettings[2].DevicePath, Absent(1).DevicePath) << "kept for the next save";

    ClearLogs();
    // Goes through the view's own setter this time, so the position is clamped and logged as the
    // real control would do it.
    view.SetSliderPosition(BrightnessSlider, 60);
    HandleControlChange(view, BrightnessSlider);
    EXPECT_EQ(WritesOn(0), (std::vector<std::string>{"SetMonitorBrightness 60"}));
    EXPECT_TRUE(WritesOn(1).empty());
}

// A record can answer to two connected monitors, to one by its device path and to the other by
// its device name: it stays one record, numbered for the first, not a copy for each.
TEST_F(MenuCommandsTest, ARecordMatchingTwoConnectedMonitorsStaysOneRecord)
{
    LoadWorld(test::TwoMonitors);
    MonitorControls both = MonitorSettings[0];
    both.Device = MonitorSettings[1].Device;
    both.Brightness = 20;
    ASSERT_TRUE(SaveProfile({both, Absent(3)}, InFolder(UserProfileFolder, u"moved")));
    BuildMenu(view);

    HandleMenuItem(view, 1001);

    ASSERT_EQ(MonitorSettings.size(), 2u);
    EXPECT_EQ(MonitorSettings[0].DevicePath, both.DevicePath);
    EXPECT_EQ(MonitorSettings[0].Number, 1);
    EXPECT_EQ(MonitorSettings[1].DevicePath, Absent(3).DevicePath);
}

// Identifiers that are not menu commands or profile entries, including 1000 just below the first
// profile id and -1, leave every log and every dialog field untouched.
TEST_F(MenuCommandsTest, OtherIdentifiersDoNothing)
{
    LoadWorld(test::TwoMonitors);
    for (std::int64_t item : {3, 5, 7, 1000, -1})
        HandleMenuItem(view, item);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(view.QuitRequests, 0);
    EXPECT_TRUE(view.StartedPrograms.empty());
    EXPECT_TRUE(view.InformationTitle.empty());
    EXPECT_TRUE(view.Asked.empty());
    EXPECT_EQ(view.MenuBuilds, 0);
}

} // namespace
} // namespace kelvora
