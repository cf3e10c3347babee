/*
 * Gives the profile tests their own way to reach files and environment variables, without using
 * the code under test. A scratch folder with a random name lives as long as its object and is
 * deleted with its contents. Byte-exact reads and writes throw on failure, and golden files come
 * from a folder named by a preprocessor macro. Environment variables are set and cleared with the
 * Windows wide call or with setenv and unsetenv.
 */
#include "profile_test_support.h"

#include "profiles/profile_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace kelvora
{

// Lets googletest print a failing record as the text a one-record profile file would hold.
void PrintTo(const MonitorControls& record, std::ostream* out)
{
    *out << ProfileText({record});
}

} // namespace kelvora

namespace kelvora::testing
{

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder()
{
    std::random_device random;
    // Two random numbers make a clash with another run's folder unlikely; create_directories
    // without an error_code throws if the folder can't be made.
    path_ = fs::temp_directory_path() /
            ("kelvora-profiles-" + std::to_string(random()) + "-" + std::to_string(random()));
    fs::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(path_, error);
}

std::u16string TemporaryFolder::Text(std::u16string_view name) const
{
    // Joins with a backslash on every platform, the separator the code under test is given.
    return Text() + u"\\" + std::u16string(name);
}

std::vector<std::u16string> TemporaryFolder::Names() const
{
    std::vector<std::u16string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().u16string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadGolden(std::string_view name)
{
    // KELVORA_PROFILE_GOLDEN_DIR must be defined as a path when this file compiles.
    return ReadBytes(fs::path(KELVORA_PROFILE_GOLDEN_DIR) / name);
}

// The value goes through fs::path: wide text on Windows, the native narrow encoding elsewhere;
// setenv's final 1 overwrites an existing value.
void SetVariable(const std::string& name, const std::u16string& value)
{
#ifdef _WIN32
    ::SetEnvironmentVariableW(fs::path(name).c_str(), fs::path(value).c_str());
#else
    ::setenv(name.c_str(), fs::path(value).string().c_str(), 1);
#endif
}

// On Windows a null value deletes the variable.
void UnsetVariable(const std::string& name)
{
#ifdef _WIN32
    ::SetEnvironmentVariableW(fs::path(name).c_str(), nullptr);
#else
    ::unsetenv(name.c_str());
#endif
}

} // namespace kelvora::testing
