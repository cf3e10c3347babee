/*
 * Finds one image inside an ICO file held in memory. It checks the six-byte directory header
 * (reserved field 0, type 1), then scans the 16-byte entries for the first whose width, height and
 * bit depth all match, and returns that image's bytes as a subspan of the file. LittleEndian reads
 * every multi-byte field of the header and entries.
 */
#include "app/icon_file.h"

#include <cstddef>

namespace kelvora
{
namespace
{

constexpr std::size_t DirectorySize = 6;
constexpr std::size_t EntrySize = 16;
constexpr std::size_t BitmapHeaderSize = 40;
constexpr std::uint16_t IconType = 1;

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    // Bytes are read from the last down, so the first byte ends up lowest: the bytes 0x34 0x12
    // give 0x1234.
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[at + i];
    return value;
}

} // namespace

std::optional<std::span<const std::uint8_t>> FindIconImage(std::span<const std::uint8_t> file,
                                                           int pixels, int bitsPerPixel)
{
    if (file.size() < DirectorySize || LittleEndian(file, 0, 2) != 0 ||
        LittleEndian(file, 2, 2) != IconType)
        return std::nullopt;
    const std::size_t count = LittleEndian(file, 4, 2);
    // The count is at most 65535, so count * 16 cannot overflow.
    if (file.size() < DirectorySize + count * EntrySize)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t entry = DirectorySize + i * EntrySize;
        // A stored width or height of 0 stands for 256.
        const int width = file[entry] == 0 ? 256 : file[entry];
        const int height = file[entry + 1] == 0 ? 256 : file[entry + 1];
        const auto depth = static_cast<int>(LittleEndian(file, entry + 6, 2));
        const std::size_t size = LittleEndian(file, entry + 8, 4);
        const std::size_t offset = LittleEndian(file, entry + 12, 4);
        if (width != pixels || height != pixels || depth != bitsPerPixel)
            continue;
        // A matching entry whose data is shorter than a bitmap header or runs past the file ends
        // the search with nothing; later entries are not tried. Size is compared with file.size()
        // - offset so that no sum can overflow.
        if (size < BitmapHeaderSize || offset > file.size() || size > file.size() - offset)
            return std::nullopt;
        return file.subspan(offset, size);
    }
    return std::nullopt;
}

} // namespace kelvora
