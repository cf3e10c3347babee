/*
 * Tests LoadSystemLibrary, which loads a library by name from the system folder using a
 * SystemLibraryLoader that holds whether search flags are known, the system folder and the load
 * function. The recording loaders take the place of the real load: FakeLoad records each request
 * and returns a made-up handle, and Windows7Load also rejects any search flag. The cases check the
 * file and flags of the single request, including the full-path route when search flags are
 * unknown, and that an empty folder leads to no request at all. The second test takes the real
 * folder from SystemLoader and loads actual system libraries through the full-path route.
 */
#include "display/monitor_api_loader_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora
{
namespace
{

struct LoadCall
{
    std::wstring File;
    DWORD Flags;
};

// Filled by the fake loaders and cleared before each case, so each case sees only its own
// requests.
std::vector<LoadCall> LoadCalls;

// Records the call and answers a made-up handle, so that nothing is really loaded.
HMODULE FakeLoad(const wchar_t* file, DWORD flags)
{
    LoadCalls.push_back({file, flags});
    return reinterpret_cast<HMODULE>(std::uintptr_t{0x10000});
}

// Windows 7 without update KB2533623 fails the call for any search flag.
HMODULE Windows7Load(const wchar_t* file, DWORD flags)
{
    HMODULE module = FakeLoad(file, flags);
    constexpr DWORD SearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                  LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                  LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR;
    // A loader that got here with any search flag would fail with ERROR_INVALID_PARAMETER, so the
    // cases using Windows7Load prove that the full-path route never sets these flags.
    if ((flags & SearchFlags) != 0)
    {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return module;
}

TEST(LoadSystemLibrary, LoadsFromTheSystemFolderOnly)
{
    struct Case
    {
        std::string Name;
        SystemLibraryLoader Loader;
        bool Loaded;
        std::wstring File; // empty: nothing asked of the loader
        DWORD Flags;
    };
    const std::vector<Case> cases{
        {"SearchFlagsKnown",
         {true, L"C:\\Windows\\system32", FakeLoad},
         true,
         L"dxva2.dll",
         LOAD_LIBRARY_SEARCH_SYSTEM32},
        {"Windows7WithoutTheUpdateByFullPath",
         {false, L"C:\\Windows\\system32", Windows7Load},
         true,
         L"C:\\Windows\\system32\\dxva2.dll",
         LOAD_WITH_ALTERED_SEARCH_PATH},
        {"FolderEndingInABackslash",
         {false, L"D:\\", Windows7Load},
         true,
         L"D:\\dxva2.dll",
         LOAD_WITH_ALTERED_SEARCH_PATH},
        {"NoSystemFolderNeverTheBareName", {false, L"", Windows7Load}, false, L"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        LoadCalls.clear();
        // When search flags are unknown, the folder and the name are joined. In the third case
        // "D:\" already ends in a backslash, so the file is "D:\dxva2.dll" and not
        // "D:\\dxva2.dll".
        EXPECT_EQ(LoadSystemLibrary(L"dxva2.dll", c.Loader) != nullptr, c.Loaded);
        // An empty expected file means the loader must not be called at all, not even with the
        // bare name, since that would search outside the system folder.
        if (c.File.empty())
        {
            EXPECT_TRUE(LoadCalls.empty());
            continue;
        }
        ASSERT_EQ(LoadCalls.size(), 1u);
        EXPECT_TRUE(LoadCalls[0].File == c.File);
        EXPECT_EQ(LoadCalls[0].Flags, c.Flags);
    }
}

// The full path as this system gives it, loaded for real.
TEST(LoadSystemLibrary, WithoutSearchFlagsTheSystemFolderHoldsTheLibraries)
{
    SystemLibraryLoader loader = SystemLoader();
    ASSERT_FALSE(loader.SystemFolder.empty());
    // Forced to false so that the full-path route with LOAD_WITH_ALTERED_SEARCH_PATH is tested on
    // a real system, whatever the machine supports.
    loader.SearchFlagsKnown = false;
    for (const wchar_t* name : {L"dwmapi.dll", L"User32.dll", L"dxva2.dll"})
    {
        HMODULE module = LoadSystemLibrary(name, loader);
        EXPECT_NE(module, nullptr) << "error " << ::GetLastError();
        if (module)
            ::FreeLibrary(module);
    }
}

} // namespace
} // namespace kelvora
