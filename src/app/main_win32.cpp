// Entry of kelvora.exe. The exit code is 0 in every case.

#include "app/startup_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

namespace
{

// The common controls, the shell and ShellExecuteExW load some DLLs by bare name, and the
// program's own folder (often Downloads) must never supply them. Windows 7 has the function only
// with update KB2533623, so it is looked up rather than imported: a missing import would keep
// the program from starting at all.
void SearchDllsInSystem32Only()
{
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    // Through void(*)() so the compiler accepts the change of function type.
    const auto setDefaultDllDirectories =
        reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories)
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before anything loads a DLL.
    SearchDllsInSystem32Only();

    // COM for the shell's document opening; version 6 controls for the panel.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    kelvora::RunApplication();

    if (SUCCEEDED(com))
        ::CoUninitialize();
    return 0;
}
