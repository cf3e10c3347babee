#include "profiles/command_line_actions.h"

#include "display/sync.h"
#include "model/monitor_controls.h"
#include "profiles/apply_profile.h"
#include "profiles/path_text.h"
#include "profiles/profile_file.h"
#include "profiles/profiles_platform.h"
#include "profiles/storage_folders.h"

#include <cstdint>

namespace kelvora
{
namespace
{

constexpr std::u16string_view LoadKeyword = u"/load";
constexpr std::u16string_view SaveKeyword = u"/save";

// Only the ASCII capitals lower-case to the letters of the keywords, so this answers the keyword
// test exactly as the Windows lower-casing would.
std::u16string LowerCaseAscii(std::u16string text)
{
    for (char16_t& character : text)
        character = LowerAscii(character);
    return text;
}

} // namespace

void RunCommandLineActions()
{
    RunCommandLineActions(SplitCommandLineParameters(platform::ProcessCommandLine()));
}

void RunCommandLineActions(const std::vector<std::u16string>& parameters)
{
    const auto count = static_cast<std::int64_t>(parameters.size());
    auto parameter = [&](std::int64_t index) {
        return index < count ? parameters[static_cast<std::size_t>(index)] : std::u16string();
    };
    for (std::int64_t j = 0; j < count; ++j)
    {
        const std::u16string keyword = LowerCaseAscii(parameter(j));
        if (keyword == LoadKeyword)
        {
            const std::u16string path = CommandLineProfilePath(parameter(++j));
            // A profile that cannot be read leaves the list as it was; that is applied all the
            // same, so the monitors still store their current settings.
            LoadProfile(MonitorSettings, path);
            ApplyLoadedProfile(MonitorSettings, true);
        }
        else if (keyword == SaveKeyword)
        {
            const std::u16string path = CommandLineProfilePath(parameter(++j));
            SyncMonitorControls(MonitorSettings, true);
            SaveMonitorProfile(MonitorSettings, path);
        }
    }
}

// Rule: words are separated by spaces outside double quotes. Every double quote toggles quoting
// and is dropped, also in the middle of a word, so a"b c"d is the one word ab cd; a quote left
// open runs to the end of the line; "" alone is an empty word. Backslashes are plain characters
// (a path may end in one). The first word, the program's own name, is dropped.
std::vector<std::u16string> SplitCommandLineParameters(std::u16string_view commandLine)
{
    std::vector<std::u16string> words;
    std::u16string word;
    bool inWord = false;
    bool quoted = false;
    for (const char16_t character : commandLine)
    {
        if (character == u'"')
        {
            quoted = !quoted;
            inWord = true;
        }
        else if (character == u' ' && !quoted)
        {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        }
        else
        {
            word += character;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    if (!words.empty())
        words.erase(words.begin());
    return words;
}

std::u16string CommandLineProfilePath(const std::u16string& name)
{
    std::u16string expanded = platform::ExpandEnvironment(name);
    if (expanded.find(PathSeparator) != std::u16string::npos)
        return expanded;
    if (UserProfileFolder.empty())
        return {};
    std::u16string path = JoinPath(UserProfileFolder, expanded);
    if (!expanded.ends_with(ProfileExtension))
        path += ProfileExtension;
    return path;
}

} // namespace kelvora
