#pragma once

// Path text of the program: "\" joins, and both "\" and "/" end a folder name.

#include <string>
#include <string_view>

namespace kelvora
{

inline constexpr char16_t PathSeparator = u'\\';

inline bool IsPathSeparator(char16_t character)
{
    return character == u'\\' || character == u'/';
}

inline std::u16string JoinPath(std::u16string_view folder, std::u16string_view name)
{
    std::u16string path(folder);
    path += PathSeparator;
    path += name;
    return path;
}

inline std::u16string TrimSpaces(std::u16string_view text)
{
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    return std::u16string(text.substr(first, text.find_last_not_of(u' ') - first + 1));
}

} // namespace kelvora
