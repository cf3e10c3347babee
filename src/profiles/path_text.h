#pragma once

// Path text of the program: "\" joins, and both "\" and "/" end a folder name.

#include <string>
#include <string_view>

namespace kelvora
{

inline constexpr char16_t PathSeparator = u'\\';

inline constexpr std::u16string_view PathSeparators = u"\\/";

inline bool IsPathSeparator(char16_t character)
{
    return character == u'\\' || character == u'/';
}

// The text up to and including the last separator; empty when path has none.
inline std::u16string_view FolderPart(std::u16string_view path)
{
    const auto last = path.find_last_of(PathSeparators);
    return last == std::u16string_view::npos ? std::u16string_view() : path.substr(0, last + 1);
}

inline std::u16string JoinPath(std::u16string_view folder, std::u16string_view name)
{
    std::u16string path(folder);
    path += PathSeparator;
    path += name;
    return path;
}

inline std::u16string WithoutTrailing(std::u16string text, std::u16string_view characters)
{
    const auto last = text.find_last_not_of(characters);
    text.erase(last == std::u16string::npos ? 0 : last + 1);
    return text;
}

inline std::u16string TrimSpaces(std::u16string_view text)
{
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    return std::u16string(text.substr(first, text.find_last_not_of(u' ') - first + 1));
}

inline char16_t LowerAscii(char16_t character)
{
    return character >= u'A' && character <= u'Z' ? static_cast<char16_t>(character - u'A' + u'a')
                                                  : character;
}

} // namespace kelvora
