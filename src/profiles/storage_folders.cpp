#include "profiles/storage_folders.h"

#include "model/monitor_controls.h"
#include "profiles/path_text.h"
#include "profiles/profile_file.h"
#include "profiles/profiles_platform.h"

#include <algorithm>

namespace kelvora
{

std::u16string UserProfileFolder;
std::u16string CommonProfileFolder;

namespace
{

constexpr std::u16string_view StorageFolderName = u"Kelvora";
constexpr std::u16string_view ProfilePattern = u"*.kvpf";
constexpr std::u16string_view FirstRunMarkerName = u"HelpShown";

// Without a base the folder is off: joining would put it at the root of the current drive.
std::u16string StorageFolder(int csidl, const std::u16string& fallbackVariable)
{
    std::u16string base = GetSpecialFolder(csidl);
    if (base.empty())
        base =
            WithoutTrailing(TrimSpaces(platform::EnvironmentVariable(fallbackVariable)), u" \\/");
    return base.empty() ? std::u16string() : JoinPath(base, StorageFolderName);
}

std::u16string FileInFolder(const std::u16string& folder, std::u16string_view name)
{
    return folder.empty() ? std::u16string() : JoinPath(folder, name);
}

// The name up to its last ".", unless a space follows that ".", the "." ends the name, or it is
// the name's only "." and stands first.
std::u16string WithoutExtension(const std::u16string& name)
{
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0 || dot + 1 == name.size() ||
        name.find(u' ', dot) != std::u16string::npos)
        return name;
    return name.substr(0, dot);
}

// A component of a path on NTFS, FAT32 and exFAT, in UTF-16 code units as an edit field counts.
constexpr std::size_t LongestFileName = 255;
// MAX_PATH less its terminating null: "Naming Files, Paths, and Namespaces", Maximum Path Length
// Limitation. The manifest does not declare longPathAware, so Windows 10 keeps this limit too.
constexpr std::size_t LongestPath = 259;

} // namespace

std::u16string GetSpecialFolder(int csidl)
{
    return TrimSpaces(platform::SpecialFolderPath(csidl));
}

void ResolveProfileFolders()
{
    UserProfileFolder = StorageFolder(CsidlAppData, u"APPDATA");
    CommonProfileFolder = StorageFolder(CsidlCommonAppData, u"ProgramData");
}

void CreateProfileFolders()
{
    for (const std::u16string* folder : {&UserProfileFolder, &CommonProfileFolder})
    {
        if (!folder->empty() && platform::KindOfPath(*folder) == platform::PathKind::Nothing)
            platform::CreateFolder(WithoutTrailing(*folder, u" \\/"));
    }
}

bool TouchFile(const std::u16string& path)
{
    const std::u16string expanded = platform::ExpandEnvironment(path);
    if (platform::KindOfPath(expanded) != platform::PathKind::File)
    {
        const std::u16string parent(FolderPart(expanded));
        if (platform::KindOfPath(parent) != platform::PathKind::Folder)
            platform::CreateFolderTree(parent);
        if (!platform::CreateEmptyFile(expanded))
            return false;
    }
    return platform::SetLastWriteTimeToNow(expanded);
}

bool FileExists(const std::u16string& path)
{
    return platform::KindOfPath(path) == platform::PathKind::File;
}

std::u16string FirstRunMarkerPath()
{
    return FileInFolder(UserProfileFolder, FirstRunMarkerName);
}

std::vector<ProfileItem> ListProfiles()
{
    std::vector<ProfileItem> items;
    std::int64_t id = FirstProfileItem - 1;
    for (const std::u16string* folder : {&UserProfileFolder, &CommonProfileFolder})
    {
        if (folder->empty())
            continue;
        std::u16string pattern = *folder;
        if (pattern.back() != PathSeparator)
            pattern += PathSeparator;
        pattern += ProfilePattern;
        for (const platform::FolderEntry& entry : platform::FindEntries(pattern))
        {
            if (!entry.IsFolder)
                items.push_back({++id, WithoutExtension(entry.Name)});
        }
    }
    return items;
}

bool LoadProfileByName(const std::u16string& text)
{
    const std::u16string fileName = text + std::u16string(ProfileExtension);
    for (const std::u16string* folder : {&CommonProfileFolder, &UserProfileFolder})
    {
        if (LoadProfile(MonitorSettings, FileInFolder(*folder, fileName)))
            return true;
    }
    return false;
}

std::u16string ProfileSavePath(const std::u16string& name)
{
    const std::u16string trimmed = TrimSpaces(name);
    // Windows takes "a:b" as the stream "b" of a file "a", and Wine as a file of its own that
    // Windows cannot open: either way no profile. Such a name makes the save fail, as the
    // other characters that no file name holds already do.
    if (std::ranges::any_of(trimmed, [](char16_t c) {
            return c < u' ' ||
                   std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos;
        }))
        return {};
    return FileInFolder(UserProfileFolder, trimmed + std::u16string(ProfileExtension));
}

std::size_t LongestProfileName(std::u16string_view folder)
{
    // ProfileSavePath joins with one separator and appends the extension.
    const std::size_t fixed = ProfileExtension.size();
    const std::size_t used = folder.size() + 1 + fixed;
    if (folder.empty() || used >= LongestPath)
        return 0;
    return std::min(LongestFileName - fixed, LongestPath - used);
}

} // namespace kelvora
