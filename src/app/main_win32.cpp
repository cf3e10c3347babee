// Entry of kelvora.exe. The exit code is 0 in every case.

#include "app/startup_win32.h"
#include "win32/system_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

namespace
{

// The common controls, the shell and ShellExecuteExW load some DLLs by bare name, and the
// program's own folder (often Downloads) must never supply them.
void SearchDllsInSystem32Only()
{
    if (const auto setDefaultDllDirectories = kelvora::FindSetDefaultDllDirectories())
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The GUI thread's COM apartment, for the shell's document opening and the screen-reader names
// of the panel's controls. Without it both quietly do without COM.
class ComApartment
{
  public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(result_))
            ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    HRESULT result_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before anything loads a DLL.
    SearchDllsInSystem32Only();

    const ComApartment com;
    // Version 6 controls for the panel.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    kelvora::RunApplication();
    return 0;
}
