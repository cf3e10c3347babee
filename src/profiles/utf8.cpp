/*
 * Converts between UTF-16 and UTF-8. ToUtf8 walks the text with AppendUtf8, which encodes one code
 * point and reports how many units it used; an unpaired surrogate is encoded as a three-byte
 * sequence. FromUtf8 decodes sequences of two to four bytes, turns those above U+FFFF into
 * surrogate pairs, and replaces each malformed sequence with one space.
 */
#include "profiles/utf8.h"

#include <cstdint>

namespace kelvora
{
namespace
{

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

char Byte(std::uint32_t value)
{
    return static_cast<char>(static_cast<unsigned char>(value));
}

} // namespace

// Example: the pair D83D DE00 gives code 0x1F600 and the bytes F0 9F 98 80, and 2 is returned.
std::size_t AppendUtf8(std::string& out, std::u16string_view text, std::size_t index)
{
    const char16_t unit = text[index];
    if (unit < 0x80)
    {
        out += Byte(unit);
        return 1;
    }
    if (unit < 0x800)
    {
        out += Byte(0xC0 | (unit >> 6));
        out += Byte(0x80 | (unit & 0x3F));
        return 1;
    }
    if (IsHighSurrogate(unit) && index + 1 < text.size() && IsLowSurrogate(text[index + 1]))
    {
        const std::uint32_t code =
            0x10000 + ((std::uint32_t{unit} - 0xD800) << 10) + (text[index + 1] - 0xDC00u);
        out += Byte(0xF0 | (code >> 18));
        out += Byte(0x80 | ((code >> 12) & 0x3F));
        out += Byte(0x80 | ((code >> 6) & 0x3F));
        out += Byte(0x80 | (code & 0x3F));
        return 2;
    }
    // The remaining units, an unpaired surrogate included, take three bytes.
    out += Byte(0xE0 | (unit >> 12));
    out += Byte(0x80 | ((unit >> 6) & 0x3F));
    out += Byte(0x80 | (unit & 0x3F));
    return 1;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        i += AppendUtf8(out, text, i);
    return out;
}

std::u16string FromUtf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80)
        {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // length stays 0 for a stray continuation byte or a lead byte of F8 and above.
        std::size_t length = 0;
        std::uint32_t code = 0;
        if ((lead & 0xE0) == 0xC0)
            length = 2, code = lead & 0x1Fu;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, code = lead & 0x0Fu;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, code = lead & 0x07u;
        std::size_t end = i + 1;
        // Collects at most length - 1 continuation bytes and stops at any other byte.
        while (end < bytes.size() && end < i + length &&
               IsContinuation(static_cast<unsigned char>(bytes[end])))
            code = (code << 6) | (static_cast<unsigned char>(bytes[end++]) & 0x3Fu);
        const bool complete = length != 0 && end == i + length;
        // Two- and three-byte sequences are stored as one unit, exactly as decoded.
        if (complete && length < 4)
        {
            out += static_cast<char16_t>(code);
            i = end;
            continue;
        }
        if (complete && code >= 0x10000 && code <= 0x10FFFF)
        {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            i = end;
            continue;
        }
        // Example: E2 82 followed by "A" is incomplete, so it becomes one space, the 82 is
        // skipped, and "A" is decoded next.
        out += u' ';
        i = i + 1;
        while (i < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[i])))
            ++i;
    }
    return out;
}

} // namespace kelvora
