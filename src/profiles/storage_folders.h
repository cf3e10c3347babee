#pragma once

// The two storage folders of profiles, the listing of profiles for the File menu and the paths
// that menu reads and writes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora
{

// Set once at start-up by ResolveProfileFolders; no trailing separator. Empty when the folder
// could not be resolved: nothing is then listed, loaded, saved or created there.
extern std::u16string UserProfileFolder, CommonProfileFolder;

inline constexpr std::u16string_view ProfileExtension = u".kvpf";

// Shell folder identifiers passed to GetSpecialFolder (CSIDL_APPDATA, CSIDL_COMMON_APPDATA).
inline constexpr int CsidlAppData = 0x001A;
inline constexpr int CsidlCommonAppData = 0x0023;

// The path of a shell special folder without surrounding spaces, or empty.
std::u16string GetSpecialFolder(int csidl);

// The special folders followed by "\Kelvora"; where a special folder cannot be resolved, the
// APPDATA or ProgramData environment variable stands in for it.
void ResolveProfileFolders();

// Creates each storage folder that does not exist (the last level only).
void CreateProfileFolders();

// Makes sure a file exists at path (%NAME% references expanded, missing folders created) and
// sets its last-write time to now, in whole seconds. An existing file keeps its content.
bool TouchFile(const std::u16string& path);

// True when path names a file (not a folder).
bool FileExists(const std::u16string& path);

// The first-run marker in the user folder; empty when that folder is off.
std::u16string FirstRunMarkerPath();

struct ProfileItem
{
    std::int64_t Id;
    std::u16string Text;
};

inline constexpr std::int64_t FirstProfileItem = 1001;

// The profile items of the File menu: the user folder's, then the common folder's, each in the
// order of the file system, numbered from FirstProfileItem on.
std::vector<ProfileItem> ListProfiles();

// Loads the profile of a menu item's text into MonitorSettings, trying the common folder first.
bool LoadProfileByName(const std::u16string& text);

// The file "Save..." writes for a name typed by the user; empty when the user folder is off.
std::u16string ProfileSavePath(const std::u16string& name);

// The longest name whose profile fits into the folder: its file name, the extension included,
// holds at most 255 characters, and the whole path at most MAX_PATH - 1 = 259, since the file
// functions get it without the "\\?\" prefix. 0 when no name fits or the folder is off.
std::size_t LongestProfileName(std::u16string_view folder);

} // namespace kelvora
