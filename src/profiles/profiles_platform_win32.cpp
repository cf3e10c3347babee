/*
 * Implements the profiles platform calls with Win32 and shell functions, passing the program's
 * UTF-16 paths through Wide and converting results back with FromWide. Saving writes a uniquely
 * named file beside the target, flushes it, then moves it over the target, deleting it when any
 * step fails. Reading checks the file size against the caller's limit before reading, and again
 * while reading.
 */
#include "profiles/profiles_platform.h"

#include "profiles/path_text.h"
#include "profiles/storage_folders.h"
#include "win32/unique_handle.h"
#include "win32/wide_string.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdint>

namespace kelvora::platform
{

// The shared constants must equal the shell's identifiers, since SpecialFolderPath passes them to
// the shell unchanged.
static_assert(CsidlAppData == CSIDL_APPDATA && CsidlCommonAppData == CSIDL_COMMON_APPDATA);

namespace
{

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty())
    {
        // Each write is capped at 1 GiB so the count fits a DWORD; a write that reports fewer
        // bytes than asked counts as a failure.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written != chunk)
            return false;
        bytes.remove_prefix(chunk);
    }
    return true;
}

} // namespace

PathKind KindOfPath(const std::u16string& path)
{
    const std::u16string trimmed = WithoutTrailing(path, PathSeparators);
    // A bare drive such as "C:" is checked by its root "C:\": a drive type above DRIVE_NO_ROOT_DIR
    // means that root exists. FindFirstFileW cannot report a drive root, so this case comes before
    // it.
    if (trimmed.size() == 2 && trimmed[1] == u':')
    {
        const std::u16string root = trimmed + u"\\";
        return ::GetDriveTypeW(Wide(root)) > DRIVE_NO_ROOT_DIR ? PathKind::Folder
                                                               : PathKind::Nothing;
    }
    if (trimmed.empty())
        return PathKind::Nothing;
    WIN32_FIND_DATAW entry;
    // With no wildcard in trimmed, the first match is the entry itself, and its attributes give
    // its kind.
    const unique_find found(::FindFirstFileW(Wide(trimmed), &entry));
    if (!found)
        return PathKind::Nothing;
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

std::u16string SpecialFolderPath(int csidl)
{
    wchar_t buffer[MAX_PATH] = {};
    // FALSE asks the shell not to create the folder when it is missing.
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
        return {};
    return FromWide(buffer);
}

std::u16string EnvironmentVariable(const std::u16string& name)
{
    // The first call gives the size needed, terminating null included; 0 means the variable is
    // unset.
    const DWORD size = ::GetEnvironmentVariableW(Wide(name), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring buffer(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(Wide(name), buffer.data(), size);
    // A length of 0, or one that no longer fits because the variable grew between the two calls,
    // gives empty.
    if (length == 0 || length >= size)
        return {};
    return FromWide(buffer.data(), length);
}

std::u16string ExpandEnvironment(const std::u16string& text)
{
    const DWORD size = ::ExpandEnvironmentStringsW(Wide(text), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring buffer(size, L'\0');
    const DWORD needed = ::ExpandEnvironmentStringsW(Wide(text), buffer.data(), size);
    // needed also counts the terminating null; a larger value means the expansion grew between the
    // two calls.
    if (needed == 0 || needed > size)
        return {};
    return FromWide(buffer.c_str());
}

std::u16string ProcessCommandLine()
{
    return FromWide(::GetCommandLineW());
}

void CreateFolder(const std::u16string& path)
{
    ::CreateDirectoryW(Wide(path), nullptr);
}

void CreateFolderTree(const std::u16string& path)
{
    ::SHCreateDirectory(nullptr, Wide(path));
}

bool CreateEmptyFile(const std::u16string& path)
{
    // CREATE_ALWAYS makes a new file or empties an existing one; when it fails, TRUNCATE_EXISTING
    // with write access alone is tried on an existing file.
    unique_file file(::CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        file.reset(::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

bool SetLastWriteTimeToNow(const std::u16string& path)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // Milliseconds are cleared in local time, then the time is converted to UTC for SetFileTime.
    now.wMilliseconds = 0;
    FILETIME local, universal;
    if (!::SystemTimeToFileTime(&now, &local) || !::LocalFileTimeToFileTime(&local, &universal))
        return false;
    const unique_file file(::CreateFileW(Wide(path), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // Only the last-write time changes; the creation and access times are left as they are.
    return ::SetFileTime(file.get(), nullptr, nullptr, &universal) != FALSE;
}

std::vector<FolderEntry> FindEntries(const std::u16string& pattern)
{
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW entry;
    const unique_find found(::FindFirstFileW(Wide(pattern), &entry));
    if (!found)
        return entries;
    // Every entry the search yields is kept, in the search's order, until FindNextFileW reports no
    // more.
    do
        entries.push_back(
            {FromWide(entry.cFileName), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    while (::FindNextFileW(found.get(), &entry));
    return entries;
}

bool ReadFileBytes(const std::u16string& path, std::size_t maxBytes, std::string& bytes)
{
    const unique_file file(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The size is checked before any read, so an oversized file fails without reading anything.
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size) ||
        static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
        return false;
    std::string content;
    char chunk[65536];
    for (;;)
    {
        DWORD read = 0;
        if (!::ReadFile(file.get(), chunk, sizeof(chunk), &read, nullptr))
            return false;
        // A successful read of 0 bytes marks the end of the file.
        if (read == 0)
            break;
        // Another writer may have made the file grow since its size was asked.
        if (read > maxBytes - content.size())
            return false;
        content.append(chunk, read);
    }
    bytes = std::move(content);
    return true;
}

bool ReplaceFileContents(const std::u16string& path, std::string_view bytes)
{
    // A name of its own size rather than GetTempFileNameW's MAX_PATH buffer, which a folder of
    // any length given as \\?\ would overrun, and which Windows refuses for folders longer
    // than MAX_PATH - 14.
    static std::uint32_t serial = 0;
    // The process id and a per-process serial make the name; CREATE_NEW refuses a name already
    // taken, and up to 100 serials are tried.
    const std::uint32_t owner = ::GetCurrentProcessId();
    std::u16string temporary;
    unique_file file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt)
    {
        temporary = TemporaryPathBeside(path, owner, serial++);
        // Others may read the half-written file, as they could the target during a save.
        file.reset(::CreateFileW(Wide(temporary), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        // A file left by a save that died takes this name: another serial is tried.
        if (!file && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (!file)
        return false;
    // The data is flushed to disk before the move. The handle is closed first because the file was
    // opened without delete sharing, which the move needs.
    const bool written = WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
    file.reset();
    // MOVEFILE_WRITE_THROUGH returns only once the move itself is flushed; on any failure the
    // temporary file is deleted.
    if (written && ::MoveFileExW(Wide(temporary), Wide(path),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(Wide(temporary));
    return false;
}

} // namespace kelvora::platform
