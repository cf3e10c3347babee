#pragma once

// UTF-8 as profiles and the portable file layer store it; UTF-16 in memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvora
{

// Appends the code unit at text[index] (with the following low surrogate when it completes a
// pair) and returns how many code units it used. A pair becomes one four-byte sequence; a lone
// surrogate keeps its three-byte form so that it survives a round trip.
std::size_t AppendUtf8(std::string& out, std::u16string_view text, std::size_t index);

std::string ToUtf8(std::u16string_view text);

// One code unit per one-, two- or three-byte sequence (three-byte surrogate halves included, so
// pairs written as two halves read back intact), a surrogate pair per four-byte sequence. Any
// other byte reads as one space together with the continuation bytes that follow it.
std::u16string FromUtf8(std::string_view bytes);

} // namespace kelvora
