#pragma once

// Scratch folders, raw file access and environment variables for the profile tests, independent
// of the code under test.

#include "model/monitor_controls.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora
{

// Readable failure messages: the record as its profile text.
void PrintTo(const MonitorControls& record, std::ostream* out);

} // namespace kelvora

namespace kelvora::testing
{

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Native() const { return path_; }
    std::filesystem::path Native(std::u16string_view name) const { return path_ / name; }
    // The folder as the program spells paths, and a "\"-joined path below it.
    std::u16string Text() const { return path_.u16string(); }
    std::u16string Text(std::u16string_view name) const;
    // The names of everything in the folder, sorted.
    std::vector<std::u16string> Names() const;

  private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadGolden(std::string_view name);

void SetVariable(const std::string& name, const std::u16string& value);
void UnsetVariable(const std::string& name);

} // namespace kelvora::testing
