#pragma once

// The ICO file of the tray icon, stored in the program, and the lookup of an image inside it.

#include <cstdint>
#include <optional>
#include <span>

namespace kelvora
{

// resources/tray_icon.ico, as compiled into the program.
std::span<const std::uint8_t> TrayIconFile();

// The image of an ICO file with the given size and depth, in the form that
// CreateIconFromResourceEx decodes (the image's bytes, from its BITMAPINFOHEADER on).
// Nothing when the file holds no such image or is malformed.
std::optional<std::span<const std::uint8_t>> FindIconImage(std::span<const std::uint8_t> file,
                                                           int pixels, int bitsPerPixel);

} // namespace kelvora
