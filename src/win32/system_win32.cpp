#include "win32/system_win32.h"

namespace kelvora
{

SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories()
{
    // Through void(*)() so the compiler accepts the change of function type.
    return reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
}

std::wstring SystemFolder(UINT(WINAPI* answer)(LPWSTR buffer, UINT size))
{
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = answer(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) // too small: the length asked for counts the terminator
    {
        folder.resize(length);
        length = answer(folder.data(), static_cast<UINT>(folder.size()));
    }
    if (length == 0 || length >= folder.size())
        return {};
    folder.resize(length);
    return folder;
}

} // namespace kelvora
