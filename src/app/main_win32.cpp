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
