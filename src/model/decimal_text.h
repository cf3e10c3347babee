#pragma once

#include <cstdint>
#include <string>

namespace kelvora
{

// Signed decimal text of a value, as the panel's value texts and the monitor descriptions show it.
inline std::u16string DecimalText(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace kelvora
