#pragma once

// Path text of the program: "\" joins, and both "\" and "/" end a folder name.

#include <cstdint>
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

// Where a save writes before it moves the file over path: in the same folder, so that the move
// is a rename on one volume, under a short name of its own that fits wherever path's name fits,
// whatever the folder's length; owner and serial tell the saves of processes and of one process
// apart.
inline std::u16string TemporaryPathBeside(std::u16string_view path, std::uint32_t owner,
                                          std::uint32_t serial)
{
    const auto appendHex = [](std::u16string& text, std::uint32_t value) {
        int shift = 28;
        while (shift > 0 && (value >> shift) == 0)
            shift -= 4;
        for (; shift >= 0; shift -= 4)
            text += u"0123456789abcdef"[(value >> shift) & 0xF];
    };
    std::u16string temporary(FolderPart(path));
    temporary += u"~kv";
    appendHex(temporary, owner);
    temporary += u'-';
    appendHex(temporary, serial);
    temporary += u".tmp";
    return temporary;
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
