// The native build's file layer, for tests on other systems: standard C++ only.

#include "profiles/profiles_platform.h"

#include "profiles/path_text.h"
#include "profiles/utf8.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kelvora::platform
{
namespace
{

namespace fs = std::filesystem;

// The one place where the program's "\"-joined paths become native ones.
fs::path NativePath(std::u16string path)
{
    // Every "\" becomes "/" and the text is handed over as UTF-8, so "dir\a.kvpf" names dir/a.kvpf
    // here; a "/" already present stays.
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return fs::path(ToUtf8(path));
}

// "*" and "?" over names compared without regard to ASCII case, as the Windows listing does.
bool MatchesMask(std::u16string_view mask, std::u16string_view name)
{
    // Matches greedily while remembering the last "*" and where in the name it began; on a
    // mismatch that star takes one more character and matching resumes after it. Example: mask
    // "*.kvpf" on "a.kvpf" first fails "." against "a", then retries with the star covering "a"
    // and matches the rest.
    std::size_t m = 0, n = 0;
    std::size_t starAt = std::u16string_view::npos, resumeAt = 0;
    while (n < name.size())
    {
        if (m < mask.size() && mask[m] == u'*')
        {
            starAt = m++;
            resumeAt = n;
        }
        else if (m < mask.size() && (mask[m] == u'?' || LowerAscii(mask[m]) == LowerAscii(name[n])))
        {
            ++m;
            ++n;
        }
        else if (starAt != std::u16string_view::npos)
        {
            m = starAt + 1;
            n = ++resumeAt;
        }
        else
        {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name, so "a*" matches "a".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

PathKind KindOfPath(const std::u16string& path)
{
    // Trailing separators are removed so "dir\" and "dir" are looked up alike; a path made only of
    // separators names nothing.
    const std::u16string trimmed = WithoutTrailing(path, PathSeparators);
    if (trimmed.empty())
        return PathKind::Nothing;
    std::error_code error;
    const fs::file_status status = fs::status(NativePath(trimmed), error);
    // A failed status query counts as nothing rather than as an error.
    if (error || !fs::exists(status))
        return PathKind::Nothing;
    return fs::is_directory(status) ? PathKind::Folder : PathKind::File;
}

// Always empty on this build, so the storage folders fall back to their environment variables.
std::u16string SpecialFolderPath(int)
{
    return {};
}

std::u16string EnvironmentVariable(const std::u16string& name)
{
    const char* value = std::getenv(ToUtf8(name).c_str());
    return value ? FromUtf8(value) : std::u16string();
}

std::u16string ExpandEnvironment(const std::u16string& text)
{
    // The view ends at the first null unit of text. A "%" with no later "%" is copied as it is, so
    // "50%" stays "50%".
    const std::u16string_view source(text.c_str());
    std::u16string expanded;
    std::size_t i = 0;
    while (i < source.size())
    {
        const std::size_t end =
            source[i] == u'%' ? source.find(u'%', i + 1) : std::u16string_view::npos;
        if (end == std::u16string_view::npos)
        {
            expanded += source[i++];
            continue;
        }
        // A reference to an unset variable stays as written, both "%" included.
        const std::string name = ToUtf8(source.substr(i + 1, end - i - 1));
        // "%%" has an empty name and is kept as written, and scanning continues after its second
        // "%".
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        expanded += value ? FromUtf8(value) : std::u16string(source.substr(i, end + 1 - i));
        i = end + 1;
    }
    return expanded;
}

// Always empty on this build.
std::u16string ProcessCommandLine()
{
    return {};
}

void CreateFolder(const std::u16string& path)
{
    std::error_code error;
    fs::create_directory(NativePath(path), error);
}

void CreateFolderTree(const std::u16string& path)
{
    std::error_code error;
    fs::create_directories(NativePath(WithoutTrailing(path, PathSeparators)), error);
}

bool CreateEmptyFile(const std::u16string& path)
{
    const fs::path native = NativePath(path);
    std::error_code error;
    // A folder at path gives false instead of an attempt to open it as a file.
    if (fs::is_directory(native, error))
        return false;
    std::ofstream file(native, std::ios::binary | std::ios::trunc);
    return file.is_open();
}

bool SetLastWriteTimeToNow(const std::u16string& path)
{
    const fs::path native = NativePath(path);
    std::error_code error;
    if (!fs::is_regular_file(native, error))
        return false;
    // Floors the file clock's current time to whole seconds; a failure shows up in error.
    fs::last_write_time(
        native, std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()), error);
    return !error;
}

std::vector<FolderEntry> FindEntries(const std::u16string& pattern)
{
    // The folder part of the pattern is listed, and the rest after it is the mask; with no folder
    // part, the current folder is listed.
    const std::u16string_view folderPart = FolderPart(pattern);
    const std::u16string folder = folderPart.empty() ? u"." : std::u16string(folderPart);
    const std::u16string_view mask = std::u16string_view(pattern).substr(folderPart.size());
    std::vector<FolderEntry> entries;
    std::error_code error;
    // Listing stops at the first error and returns the entries found so far; a folder that cannot
    // be opened gives none.
    for (fs::directory_iterator it(NativePath(folder), error), end; !error && it != end;
         it.increment(error))
    {
        // Names are taken as UTF-8 bytes; FromUtf8 turns invalid sequences into spaces.
        std::u16string name = FromUtf8(it->path().filename().native());
        if (!MatchesMask(mask, name))
            continue;
        std::error_code kindError;
        // A kind that cannot be read counts as a file, since is_directory then yields false.
        const bool isFolder = it->is_directory(kindError);
        entries.push_back({std::move(name), isFolder});
    }
    return entries;
}

bool ReadFileBytes(const std::u16string& path, std::size_t maxBytes, std::string& bytes)
{
    const fs::path native = NativePath(path);
    std::error_code error;
    // Only regular files are read; a folder or a missing path fails before anything is opened.
    if (!fs::is_regular_file(native, error))
        return false;
    const std::uintmax_t size = fs::file_size(native, error);
    if (error || size > maxBytes)
        return false;
    std::ifstream file(native, std::ios::binary);
    if (!file)
        return false;
    std::string content;
    char chunk[65536];
    // read fails on the last, short chunk at end of file, so the gcount check brings that final
    // part in.
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0)
    {
        const auto read = static_cast<std::size_t>(file.gcount());
        // Another writer may have made the file grow since its size was asked.
        if (read > maxBytes - content.size())
            return false;
        content.append(chunk, read);
    }
    // bad, unlike the eof and fail bits the loop ends on, marks a real read error.
    if (file.bad())
        return false;
    bytes = std::move(content);
    return true;
}

bool ReplaceFileContents(const std::u16string& path, std::string_view bytes)
{
    // Seeded once per process; two draws name each temporary file.
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path target = NativePath(path);
    const fs::path temporary = NativePath(TemporaryPathBeside(
        path, static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random())));
    // Mode "x" fails when the name is already taken, so no existing file is overwritten; such a
    // clash fails the save without a retry.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The flush and close results are checked too, so data that fails to reach the file never
    // replaces the target.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written)
    {
        // rename replaces an existing target in a single step.
        fs::rename(temporary, target, error);
        if (!error)
            return true;
    }
    // Reached on any failure after the temporary file was created; the result of its removal is
    // ignored.
    fs::remove(temporary, error);
    return false;
}

} // namespace kelvora::platform
