#pragma once

// UTF-16 strings of the program as the wchar_t strings of the Win32 W functions.

#include <string>
#include <string_view>

namespace kelvora
{

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 code expects 16-bit wchar_t");

inline const wchar_t* Wide(const std::u16string& text) noexcept
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::u16string FromWide(const wchar_t* text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

inline std::u16string FromWide(const wchar_t* text, std::size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// A copy, for the functions that take a terminated string of a view.
inline std::wstring WideText(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace kelvora
