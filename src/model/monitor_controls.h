#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora
{

// Bits of PendingGet (values to read) and PendingSet (values to write).
using ControlFlags = std::int64_t;
inline constexpr ControlFlags FlagContrast = 1;
inline constexpr ControlFlags FlagBrightness = 2;
inline constexpr ControlFlags FlagTemperature = 4;
inline constexpr ControlFlags FlagRed = 8;
inline constexpr ControlFlags FlagGreen = 16;
inline constexpr ControlFlags FlagBlue = 32;
inline constexpr ControlFlags FlagVolume = 64;
inline constexpr ControlFlags FlagInput = 128;
inline constexpr ControlFlags FlagReset = 256;
inline constexpr ControlFlags FlagAll = 511;

// Everything known and wanted about one monitor. Field order is the record order; a profile
// stores the fields under these names, PendingGet and PendingSet as "_Get" and "_Set".
// Percent fields hold 0..100 of the device range, -1 when the last read failed.
struct MonitorControls
{
    ControlFlags PendingGet = 0;
    ControlFlags PendingSet = 0;
    std::int64_t Number = 0;
    std::u16string Name;
    std::u16string Description;
    std::u16string Device;
    std::u16string DevicePath;
    std::int64_t MinBrightness = 0;
    std::int64_t MaxBrightness = 0;
    std::int64_t Brightness = 0;
    std::int64_t MinContrast = 0;
    std::int64_t MaxContrast = 0;
    std::int64_t Contrast = 0;
    std::int64_t Temperature = 0;
    std::int64_t Reset = 0;
    std::int64_t MaxRed = 0;
    std::int64_t Red = 0;
    std::int64_t MaxGreen = 0;
    std::int64_t Green = 0;
    std::int64_t MaxBlue = 0;
    std::int64_t Blue = 0;
    std::int64_t MaxVolume = 0;
    std::int64_t Volume = 0;
    std::int64_t Input = 0;

    bool operator==(const MonitorControls&) const = default;
};

using MonitorControlsList = std::vector<MonitorControls>;

// The one list of records of the program, in order of creation or of the loaded profile.
extern MonitorControlsList MonitorSettings;

// First record matching the device path, else the device name, else the number; each key is
// tried over the whole list before the next. Empty strings and numbers below 1 are no key.
// The pointer is valid until the list next grows or is cleared.
MonitorControls* FindMonitorControls(MonitorControlsList& list, std::int64_t number,
                                     std::u16string_view devicePath, std::u16string_view device);

} // namespace kelvora
