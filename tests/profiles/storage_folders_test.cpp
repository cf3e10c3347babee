/*
 * Tests the profile storage functions on real files: listing profiles from the user and common
 * folders, loading by name, building save paths within file-name and path limits, creating storage
 * folders, touching marker files and resolving the folders. The fixture points the globals
 * UserProfileFolder and CommonProfileFolder at two subfolders of a scratch folder and empties
 * them, with MonitorSettings, after each test so no state reaches the next one. WriteProfile tags
 * each file's record with a number, so a load shows which file it read.
 */
#include "profiles/storage_folders.h"

#include "model/monitor_controls.h"
#include "profile_test_support.h"
#include "profiles/profile_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

namespace kelvora
{
namespace
{

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;

class StorageFoldersTest : public ::testing::Test
{
  protected:
    // Destroyed after TearDown has run, so its files go only once the globals no longer point into
    // it.
    TemporaryFolder root;

    void SetUp() override
    {
        fs::create_directory(root.Native(u"user"));
        fs::create_directory(root.Native(u"common"));
        // Text, not Native: the globals hold paths as the program spells them, joined with a
        // backslash.
        UserProfileFolder = root.Text(u"user");
        CommonProfileFolder = root.Text(u"common");
        MonitorSettings.clear();
    }

    void TearDown() override
    {
        // Empty globals keep the next test from reaching into a folder that is about to be
        // removed.
        UserProfileFolder.clear();
        CommonProfileFolder.clear();
        MonitorSettings.clear();
    }

    // A profile whose one record carries number, to tell which file was loaded.
    void WriteProfile(std::u16string_view folder, std::u16string_view name, std::int64_t number)
    {
        MonitorControls record;
        record.Number = number;
        WriteBytes(root.Native(folder) / name, ProfileText({record}));
    }

    static std::vector<std::u16string> SortedTexts(const std::vector<ProfileItem>& items)
    {
        std::vector<std::u16string> texts;
        for (const auto& item : items)
            texts.push_back(item.Text);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

// Ids count up from 1001 across both folders: the two user files take 1001 and 1002 in whatever
// order the folder yields them, hence the sorted compare, and the common file then gets 1003.
TEST_F(StorageFoldersTest, ListsTheUserFolderFirstAndNumbersOnIntoTheCommonFolder)
{
    WriteProfile(u"user", u"a.kvpf", 1);
    WriteProfile(u"user", u"b.kvpf", 2);
    WriteProfile(u"common", u"c.kvpf", 3);
    const auto items = ListProfiles();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Id, 1001);
    EXPECT_EQ(items[1].Id, 1002);
    EXPECT_EQ(SortedTexts({items[0], items[1]}), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(items[2].Id, 1003);
    EXPECT_EQ(items[2].Text, u"c");
}

TEST_F(StorageFoldersTest, ListsProfileNamesWithoutTheirExtensionAndSkipsTheRest)
{
    // Listing matches the extension in any case and strips it once: Evening.KVPF gives Evening,
    // evening.kvpf.kvpf gives evening.kvpf, and .kvpf keeps its whole name; notes.txt, kvpf and
    // x.kvpf.bak are skipped.
    for (const char16_t* name : {u"Evening.KVPF", u".kvpf", u"evening.kvpf.kvpf",
                                 u"late evening.kvpf", u"notes.txt", u"kvpf", u"x.kvpf.bak"})
        WriteBytes(root.Native(u"user") / name, "[]");
    // A folder named like a profile is not listed.
    fs::create_directory(root.Native(u"user") / u"old.kvpf");
    const auto items = ListProfiles();
    EXPECT_EQ(SortedTexts(items), (std::vector<std::u16string>{u".kvpf", u"Evening",
                                                               u"evening.kvpf", u"late evening"}));
    // Ids stay consecutive from FirstProfileItem even though skipped entries sit among the listed
    // ones.
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].Id, FirstProfileItem + static_cast<std::int64_t>(i));
}

// Profiles are not merged by name: each file gets its own item and id.
TEST_F(StorageFoldersTest, AProfileInBothFoldersIsListedTwice)
{
    WriteProfile(u"user", u"evening.kvpf", 1);
    WriteProfile(u"common", u"evening.kvpf", 2);
    const auto items = ListProfiles();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Id, 1001);
    EXPECT_EQ(items[0].Text, u"evening");
    EXPECT_EQ(items[1].Id, 1002);
    EXPECT_EQ(items[1].Text, u"evening");
}

TEST_F(StorageFoldersTest, LoadsByNameFromTheCommonFolderFirst)
{
    struct Case
    {
        const char* what;
        std::optional<std::int64_t> user, common;
        bool commonInvalid;
        bool loaded;
        std::int64_t number; // of the loaded record; 99 is the list before the load
    } const cases[] = {
        {"in both folders", 1, 2, false, true, 2},
        {"common one invalid", 1, std::nullopt, true, true, 1},
        {"user folder only", 1, std::nullopt, false, true, 1},
        {"common folder only", std::nullopt, 2, false, true, 2},
        {"in neither", std::nullopt, std::nullopt, false, false, 99},
        {"invalid and missing", std::nullopt, std::nullopt, true, false, 99},
    };
    for (const auto& c : cases)
    {
        // Both files are removed first so each case sees only its own; fs::remove just returns
        // false for a missing file.
        fs::remove(root.Native(u"user") / u"evening.kvpf");
        fs::remove(root.Native(u"common") / u"evening.kvpf");
        if (c.user)
            WriteProfile(u"user", u"evening.kvpf", *c.user);
        if (c.common)
            WriteProfile(u"common", u"evening.kvpf", *c.common);
        if (c.commonInvalid)
            WriteBytes(root.Native(u"common") / u"evening.kvpf", "[{");
        // A one-record list tagged 99 shows whether a failed load left MonitorSettings untouched.
        MonitorSettings.assign(1, MonitorControls{});
        MonitorSettings[0].Number = 99;
        // The common file wins when both exist; an unreadable common file falls back to the user
        // one; with nothing loadable the call returns false and 99 survives.
        EXPECT_EQ(LoadProfileByName(u"evening"), c.loaded) << c.what;
        ASSERT_EQ(MonitorSettings.size(), 1u) << c.what;
        EXPECT_EQ(MonitorSettings[0].Number, c.number) << c.what;
    }
}

TEST_F(StorageFoldersTest, AFileNamedJustTheExtensionIsListedButNotLoaded)
{
    WriteProfile(u"user", u".kvpf", 1);
    WriteProfile(u"common", u".kvpf", 2);
    const auto items = ListProfiles();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Text, u".kvpf");
    // The listed name cannot be loaded back, and the failed load leaves MonitorSettings empty as
    // SetUp left it.
    EXPECT_FALSE(LoadProfileByName(items[0].Text));
    EXPECT_TRUE(MonitorSettings.empty());
}

TEST_F(StorageFoldersTest, SavePathIsInTheUserFolderWithTheExtensionAlwaysAppended)
{
    // Names are trimmed of surrounding spaces and always get .kvpf appended, even when they
    // already end in it.
    const std::u16string user = UserProfileFolder + u"\\";
    struct Case
    {
        std::u16string name, path;
    } const cases[] = {
        {u"evening", user + u"evening.kvpf"},
        {u"  evening  ", user + u"evening.kvpf"},
        {u"late evening", user + u"late evening.kvpf"},
        {u"evening.kvpf", user + u"evening.kvpf.kvpf"},
        // What no file name holds: no path, so the save fails and leaves nothing behind.
        {u"co:lon", u""},
        {u"a<b", u""},
        {u"a>b", u""},
        {u"say \"hi\"", u""},
        {u"a|b", u""},
        {u"what?", u""},
        {u"star*", u""},
        {u"tab\tbed", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileSavePath(c.name), c.path);
    // The first-run marker sits beside the user's profiles under the fixed name HelpShown.
    EXPECT_EQ(FirstRunMarkerPath(), user + u"HelpShown");

    // Saving as evening.kvpf.kvpf lists back as evening.kvpf, since listing strips only one
    // extension.
    ASSERT_TRUE(SaveProfile({}, ProfileSavePath(u"evening.kvpf")));
    const auto items = ListProfiles();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text, u"evening.kvpf");
}

// An empty folder global turns that folder off; with the user folder off there is also no save
// path, no marker path, and the save fails.
TEST_F(StorageFoldersTest, AFolderThatIsOffOffersNothing)
{
    WriteProfile(u"user", u"evening.kvpf", 1);
    CommonProfileFolder.clear();
    EXPECT_EQ(ListProfiles().size(), 1u);
    EXPECT_TRUE(LoadProfileByName(u"evening"));

    UserProfileFolder.clear();
    MonitorSettings.clear();
    EXPECT_TRUE(ListProfiles().empty());
    EXPECT_FALSE(LoadProfileByName(u"evening"));
    EXPECT_TRUE(MonitorSettings.empty());
    EXPECT_EQ(ProfileSavePath(u"evening"), u"");
    EXPECT_EQ(FirstRunMarkerPath(), u"");
    EXPECT_FALSE(SaveProfile({}, ProfileSavePath(u"evening")));
}

// The name prompt takes no more than fits: a file name of at most 255 characters with ".kvpf",
// and a path of at most 259, as the file functions take it without the "\\?\" prefix.
TEST_F(StorageFoldersTest, TheLongestNameFitsTheFileNameAndThePathLimits)
{
    // Longest is the smaller of 250, which is 255 less the five characters of .kvpf, and 259 less
    // the folder, its separator and .kvpf: typical gives 259 - 40 - 1 - 5 = 213; C: allows 251 by
    // path, so 250 binds; 253 f's leave 0.
    const std::u16string typical = u"C:\\Users\\Ann Lee\\AppData\\Roaming\\Kelvora"; // 40
    const struct
    {
        const char* Name;
        std::u16string Folder;
        std::size_t Longest;
    } cases[] = {
        {"the folder is off", u"", 0},
        // Shorter than any storage folder, which ends in \Kelvora: only here does the file
        // name's limit bind.
        {"a drive", u"C:", 250},
        {"both limits meet", u"C:\\", 250},
        {"the path binds by one", u"C:\\K", 249},
        {"the shortest storage folder", u"C:\\Kelvora", 243},
        {"a user's storage folder", typical, 213},
        {"room for one character", std::u16string(252, u'f'), 1},
        {"no room left", std::u16string(253, u'f'), 0},
        {"a folder longer than any path", std::u16string(300, u'f'), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LongestProfileName(c.Folder), c.Longest);
        // With no room for a name there is no path to check.
        if (c.Longest == 0)
            continue;
        // The path that Save... then writes is the longest that fits, and one more does not.
        UserProfileFolder = c.Folder;
        const std::u16string path = ProfileSavePath(std::u16string(c.Longest, u'n'));
        // Takes off the folder and one separator, leaving the name with .kvpf.
        const std::size_t fileName = path.size() - c.Folder.size() - 1;
        EXPECT_LE(path.size(), 259u);
        EXPECT_LE(fileName, 255u);
        // At least one limit must be met exactly, otherwise one more character would still have
        // fitted.
        EXPECT_TRUE(path.size() == 259 || fileName == 255) << "a longer name would fit";
    }
}

// A missing user folder adds no items, so numbering starts at 1001 in the common folder.
TEST_F(StorageFoldersTest, ListsNothingFromAMissingFolder)
{
    WriteProfile(u"common", u"c.kvpf", 3);
    UserProfileFolder = root.Text(u"missing");
    const auto items = ListProfiles();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Id, 1001);
}

// A path already taken by a file is left alone rather than made a folder.
TEST_F(StorageFoldersTest, CreatesMissingStorageFoldersOnly)
{
    WriteBytes(root.Native(u"taken"), "a file");
    UserProfileFolder = root.Text(u"new");
    CommonProfileFolder = root.Text(u"taken");
    CreateProfileFolders();
    EXPECT_TRUE(fs::is_directory(root.Native(u"new")));
    EXPECT_EQ(ReadBytes(root.Native(u"taken")), "a file");

    // Only the last level is created: its parent is the special folder itself.
    UserProfileFolder = root.Text(u"missing\\Kelvora");
    CommonProfileFolder.clear();
    CreateProfileFolders();
    // Only the last level is made, so missing\Kelvora is not created and missing does not appear.
    EXPECT_FALSE(fs::exists(root.Native(u"missing")));
}

// Folders, missing paths and the empty path all give false.
TEST_F(StorageFoldersTest, FileExistsForFilesOnly)
{
    WriteBytes(root.Native(u"f"), "");
    EXPECT_TRUE(FileExists(root.Text(u"f")));
    EXPECT_FALSE(FileExists(root.Text(u"user")));
    EXPECT_FALSE(FileExists(root.Text(u"missing")));
    EXPECT_FALSE(FileExists(u""));
}

// Accepts only a whole number of seconds since the clock's epoch, within the five seconds up to
// now, so a touch that keeps the old time or sub-second precision fails.
bool IsWholeSecondNearNow(fs::file_time_type time)
{
    using namespace std::chrono;
    const auto now = fs::file_time_type::clock::now();
    return time.time_since_epoch() % seconds(1) == fs::file_time_type::duration::zero() &&
           time > now - seconds(5) && time <= now;
}

TEST_F(StorageFoldersTest, TouchKeepsContentAndMovesTheModificationTime)
{
    const fs::path marker = root.Native(u"user") / u"HelpShown";
    WriteBytes(marker, "content");
    // Set 400 days back so the old time can't pass the near-now check.
    fs::last_write_time(marker, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    EXPECT_TRUE(TouchFile(root.Text(u"user\\HelpShown")));
    EXPECT_EQ(ReadBytes(marker), "content");
    EXPECT_TRUE(IsWholeSecondNearNow(fs::last_write_time(marker)));
}

// Every missing parent on the path is made, and the new file is empty.
TEST_F(StorageFoldersTest, TouchCreatesMissingFoldersAndAnEmptyFile)
{
    EXPECT_TRUE(TouchFile(root.Text(u"a\\b\\HelpShown")));
    const fs::path marker = root.Native(u"a") / u"b" / u"HelpShown";
    ASSERT_TRUE(fs::is_regular_file(marker));
    EXPECT_EQ(fs::file_size(marker), 0u);
    EXPECT_TRUE(IsWholeSecondNearNow(fs::last_write_time(marker)));
}

TEST_F(StorageFoldersTest, TouchExpandsEnvironmentReferences)
{
    // %NAME% references are expanded before use; the variable is cleared straight after so it does
    // not reach later tests.
    testing::SetVariable("KELVORA_TOUCH_FOLDER", root.Text());
    EXPECT_TRUE(TouchFile(u"%KELVORA_TOUCH_FOLDER%\\marker"));
    testing::UnsetVariable("KELVORA_TOUCH_FOLDER");
    EXPECT_TRUE(fs::is_regular_file(root.Native(u"marker")));
}

// A folder at the path makes the touch fail, and it stays a folder.
TEST_F(StorageFoldersTest, TouchFailsOnAFolder)
{
    EXPECT_FALSE(TouchFile(root.Text(u"user")));
    EXPECT_TRUE(fs::is_directory(root.Native(u"user")));
}

#ifdef _WIN32
// A plain TEST with no TearDown, so it clears the globals itself at the end.
TEST(ResolveProfileFoldersTest, UsesTheShellFolders)
{
    ResolveProfileFolders();
    const std::u16string appData = GetSpecialFolder(CsidlAppData);
    const std::u16string commonAppData = GetSpecialFolder(CsidlCommonAppData);
    ASSERT_FALSE(appData.empty());
    ASSERT_FALSE(commonAppData.empty());
    EXPECT_EQ(UserProfileFolder, appData + u"\\Kelvora");
    EXPECT_EQ(CommonProfileFolder, commonAppData + u"\\Kelvora");
    UserProfileFolder.clear();
    CommonProfileFolder.clear();
}
#else
// Without shell folders the environment stands in; without that too the folder is off rather
// than a "\Kelvora" at the root of a drive.
TEST(ResolveProfileFoldersTest, FallsBackToTheEnvironmentThenTurnsTheFolderOff)
{
    // Off Windows the special folder is empty, so APPDATA is used, with surrounding spaces and a
    // trailing slash dropped; an unset ProgramData turns the common folder off.
    ASSERT_EQ(GetSpecialFolder(CsidlAppData), u"");
    testing::SetVariable("APPDATA", u" /home/someone/roaming/ ");
    testing::UnsetVariable("ProgramData");
    ResolveProfileFolders();
    EXPECT_EQ(UserProfileFolder, u"/home/someone/roaming\\Kelvora");
    EXPECT_EQ(CommonProfileFolder, u"");

    // A lone backslash counts as no folder, while ProgramData now gives the common folder.
    testing::SetVariable("APPDATA", u"\\");
    testing::SetVariable("ProgramData", u"/var/data");
    ResolveProfileFolders();
    EXPECT_EQ(UserProfileFolder, u"");
    EXPECT_EQ(CommonProfileFolder, u"/var/data\\Kelvora");

    // Leaves the environment and globals empty for whatever runs next.
    testing::UnsetVariable("APPDATA");
    testing::UnsetVariable("ProgramData");
    UserProfileFolder.clear();
    CommonProfileFolder.clear();
}
#endif

} // namespace
} // namespace kelvora
