// Entry of kelvora.exe: process-wide state, start-up, the event loop, shutdown. Exit code 0.

#include "app/startup_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // COM for the shell functions that open documents; version 6 controls for the panel.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                        ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    kelvora::RunApplication(instance);

    if (SUCCEEDED(com))
        ::CoUninitialize();
    return 0;
}
