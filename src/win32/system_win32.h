#pragma once

// What the program asks of the running Windows about where its own DLLs and programs live.

#include <windows.h>

#include <string>

namespace kelvora
{

// SetDefaultDllDirectories, or null: Windows 7 has it only with update KB2533623, so it is
// looked up rather than imported, and a missing import would keep the program from starting.
// Where it exists, LoadLibraryExW also takes the LOAD_LIBRARY_SEARCH_* flags.
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories();

// A folder that one of GetSystemDirectoryW, GetSystemWindowsDirectoryW answers, of any length;
// empty when it fails.
std::wstring SystemFolder(UINT(WINAPI* answer)(LPWSTR buffer, UINT size));

} // namespace kelvora
