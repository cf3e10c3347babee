// Entry of kelvora.exe. The exit code is 0 in every case.

#include "app/startup_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before anything loads a DLL: the common controls, the shell and ShellExecuteExW load some
    // by bare name, and the program's own folder (often Downloads) must never supply them.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    // COM for the shell's document opening; version 6 controls for the panel.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    kelvora::RunApplication();

    if (SUCCEEDED(com))
        ::CoUninitialize();
    return 0;
}
