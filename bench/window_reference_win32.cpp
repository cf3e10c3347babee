// What the window system charges kelvora.exe at start-up for its windows and its icon, without
// any of the program's own work: the same panel, built by the same code, and the same icon.
// The timing driver subtracts this from start-up to leave the program's own time.
//
//   window_reference <output file> [resident]
//       builds the hidden panel and adds the tray icon, writes the milliseconds that took to the
//       file, removes the icon and exits; with "resident", first waits, answering messages,
//       until the event "KelvoraWindowReferenceEnd" is set, so that its memory can be read.

#include "app/tray_icon_win32.h"
#include "panel/panel_layout.h"
#include "panel/panel_window_win32.h"
#include "win32/fonts_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace kelvora;
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 2 || argc > 3)
        return 2;
    const bool resident = argc == 3 && ::lstrcmpW(argv[2], L"resident") == 0;

    // As kelvora.exe sets up before it builds anything.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    CreatePanelFonts();
    DecodeTrayIconPicture();

    const auto begin = std::chrono::steady_clock::now();
    const bool built = CreatePanel(0, 0, PanelWidth, CollapsedHeight, {});
    if (built)
        AddTrayIcon(PanelWindow.get());
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;

    bool written = false;
    if (built && TrayIconPicture)
    {
        std::ofstream output{std::filesystem::path(argv[1])};
        output << took.count() << '\n';
        output.close();
        written = !output.fail();
    }
    if (resident)
    {
        HANDLE end = ::CreateEventW(nullptr, TRUE, FALSE, L"KelvoraWindowReferenceEnd");
        while (end && ::MsgWaitForMultipleObjects(1, &end, FALSE, INFINITE, QS_ALLINPUT) ==
                          WAIT_OBJECT_0 + 1)
        {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&message);
        }
        if (end)
            ::CloseHandle(end);
    }
    RemoveTrayIcon();
    DestroyPanel();
    DestroyPanelFonts();
    ::LocalFree(argv);
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return written ? 0 : 1;
}
