#pragma once

// A profile is the whole list of monitor records as a JSON file: an array with one object of 24
// members per record. The text is produced and read here; the file access is a thin layer.

#include "model/monitor_controls.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvora
{

// Replaces the file at path with the list's profile text; true when the whole text was written.
// An existing file is replaced only by a completely written one, and only by one that
// LoadProfile reads: a list of more than MaxProfileRecords records, or a text of more than
// MaxProfileBytes bytes, is not saved and leaves the file as it was.
bool SaveProfile(const MonitorControlsList& list, const std::u16string& path);

// Replaces the list with the file's records; false, with the list untouched, when the file
// cannot be opened, is larger than MaxProfileBytes or is not a valid profile.
bool LoadProfile(MonitorControlsList& list, const std::u16string& path);

// The exact bytes a save writes.
std::string ProfileText(const MonitorControlsList& list);

// The load rules on the bytes of a file; the list is untouched on failure. A root list of more
// than MaxProfileRecords elements fails like malformed JSON.
bool ParseProfile(std::string_view bytes, MonitorControlsList& list);

// Real profiles hold a few monitors in a few kilobytes; a thousand records take about 0.8 MB.
// Beyond these bounds a file is no profile, and reading it would take memory and time without
// limit.
inline constexpr std::size_t MaxProfileBytes = 1024 * 1024;
inline constexpr std::size_t MaxProfileRecords = 1024;

inline constexpr std::size_t ProfileMemberCount = 24;

// Member names in the order the writer emits them in every object.
const std::array<std::string_view, ProfileMemberCount>& ProfileMemberOrder();

} // namespace kelvora
