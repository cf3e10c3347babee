#pragma once

// The file-system and process calls of the profiles subsystem, kept thin so that everything
// above them is portable. Paths are the program's own "\"-joined UTF-16 paths; the native
// implementation maps the separator, the Win32 one passes them through.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::platform
{

enum class PathKind
{
    Nothing,
    Folder,
    File,
};

// A path names a folder or a file when an entry of that name exists (trailing separators
// ignored); a bare drive names a folder when it has a root. An empty path names nothing.
PathKind KindOfPath(const std::u16string& path);

// The raw path of a shell special folder, or empty when it cannot be resolved.
std::u16string SpecialFolderPath(int csidl);
// Empty when the variable is not set.
std::u16string EnvironmentVariable(const std::u16string& name);
// %NAME% references replaced by their values; references to unset variables stay as written.
// Empty when the expansion fails.
std::u16string ExpandEnvironment(const std::u16string& text);
// The whole command line of the process, the program's own name included.
std::u16string ProcessCommandLine();

// Creates the last level of path only; the result is not reported.
void CreateFolder(const std::u16string& path);
// Creates path and every missing folder above it; the result is not reported.
void CreateFolderTree(const std::u16string& path);
// Creates an empty file at path, or empties the one there.
bool CreateEmptyFile(const std::u16string& path);
// Sets the file's last-write time to the current time in whole seconds.
bool SetLastWriteTimeToNow(const std::u16string& path);

struct FolderEntry
{
    std::u16string Name;
    bool IsFolder = false;
};
// The entries matching pattern (a folder, a separator and a mask with "*" and "?"), in the
// order the file system returns them.
std::vector<FolderEntry> FindEntries(const std::u16string& pattern);

// False, with nothing read, when the file is larger than maxBytes.
bool ReadFileBytes(const std::u16string& path, std::size_t maxBytes, std::string& bytes);
// Writes bytes to a new file beside path and moves it over path only once it is complete, so
// that a failed save leaves the old file intact and no temporary file behind.
bool ReplaceFileContents(const std::u16string& path, std::string_view bytes);

} // namespace kelvora::platform
