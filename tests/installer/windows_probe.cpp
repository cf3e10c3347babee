// What a shell script cannot see from Linux: kelvora.exe's panel window, shortcut targets, the
// resources of an executable, and when a process and every process it started have ended.
// Used by installer_test.sh, and by scripts/run.sh for its screenshot of the panel.
//
//   windows_probe panels                    prints how many Kelvora panel windows exist
//   windows_probe wait-panel SECONDS        the panel exists and its program waits for input
//   windows_probe show-panel SECONDS        a tray-icon click; prints "left top width height"
//   windows_probe quit SECONDS              every running Kelvora quits from its File menu
//   windows_probe shortcut LNK              prints the shortcut's target
//   windows_probe resources EXE [ICON-OUT]  prints the version strings; saves the first icon
//                                           group as an ICO file
//   windows_probe run-all SECONDS PROGRAM [ARGUMENTS...]
//                                           runs it, waits for it and everything it started,
//                                           exits with its exit code
//
// Exit code 0 when the condition was met, 1 when it was not within the time given, 2 on misuse.

#include "win32/unique_handle.h"

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvora
{
namespace
{

using namespace std::chrono_literals;

constexpr wchar_t PanelClass[] = L"KelvoraPanel";
constexpr WPARAM QuitMenuItem = 2;

void Print(const std::wstring& text)
{
    const std::wstring line = text + L"\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(),
                          size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void Fail(const std::wstring& text)
{
    const std::wstring line = L"windows_probe: " + text + L"\n";
    std::fputws(line.c_str(), stderr);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<HWND> PanelWindows()
{
    std::vector<HWND> windows;
    for (HWND window = ::FindWindowExW(nullptr, nullptr, PanelClass, nullptr); window;
         window = ::FindWindowExW(nullptr, window, PanelClass, nullptr))
        windows.push_back(window);
    return windows;
}

DWORD OwnerProcess(HWND window)
{
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    return id;
}

// The panel exists before start-up has read the monitors; only a program that waits for input
// has finished starting.
HWND WaitForReadyPanel(std::chrono::milliseconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    HWND panel = nullptr;
    if (!WaitUntil(
            [&] {
                const auto windows = PanelWindows();
                panel = windows.empty() ? nullptr : windows.front();
                return panel != nullptr;
            },
            timeout))
        return nullptr;
    const unique_kernel_handle process(
        ::OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, OwnerProcess(panel)));
    if (!process)
        return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        timeout - (std::chrono::steady_clock::now() - start));
    if (left <= 0ms || ::WaitForInputIdle(process.get(), static_cast<DWORD>(left.count())) != 0)
        return nullptr;
    return panel;
}

int WaitPanel(std::chrono::milliseconds timeout)
{
    if (WaitForReadyPanel(timeout))
        return 0;
    Fail(L"no Kelvora panel ready");
    return 1;
}

// The one icon in Wine's notification area (its stand-alone tray window), or null.
HWND TrayIcon()
{
    std::vector<HWND> icons;
    for (HWND tray = ::FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr); tray;
         tray = ::FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr))
        for (HWND child = ::FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr); child;
             child = ::FindWindowExW(tray, child, L"__winex11_tray_icon", nullptr))
            if (::IsWindowVisible(child))
                icons.push_back(child);
    return icons.size() == 1 ? icons.front() : nullptr;
}

// A real left click, as the user gives it: the notification area sends the icon's callback.
bool ClickCentre(HWND window)
{
    RECT rect{};
    if (!::GetWindowRect(window, &rect) ||
        !::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2))
        return false;
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return ::SendInput(2, inputs, sizeof(INPUT)) == 2;
}

int ShowPanel(std::chrono::milliseconds timeout)
{
    HWND panel = WaitForReadyPanel(timeout);
    if (!panel)
    {
        Fail(L"no Kelvora panel ready");
        return 1;
    }
    HWND icon = nullptr;
    if (!WaitUntil([&] { return (icon = TrayIcon()) != nullptr; }, timeout))
    {
        Fail(L"not exactly one icon in Wine's notification area");
        return 1;
    }
    if (!ClickCentre(icon) ||
        !WaitUntil([&] { return ::IsWindowVisible(panel) != FALSE; }, timeout))
    {
        Fail(L"a click on the tray icon did not show the panel");
        return 1;
    }
    // Painted before the picture is taken: the redraw is done when the panel answers again.
    ::RedrawWindow(panel, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(panel, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(timeout.count()),
                          &ignored);
    RECT rect{};
    ::GetWindowRect(panel, &rect);
    Print(std::to_wstring(rect.left) + L" " + std::to_wstring(rect.top) + L" " +
          std::to_wstring(rect.right - rect.left) + L" " + std::to_wstring(rect.bottom - rect.top));
    return 0;
}

int Quit(std::chrono::milliseconds timeout)
{
    std::vector<unique_kernel_handle> processes;
    for (HWND panel : PanelWindows())
    {
        processes.emplace_back(::OpenProcess(SYNCHRONIZE, FALSE, OwnerProcess(panel)));
        // Posted: the program's event loop takes menu choices from its queue.
        ::PostMessageW(panel, WM_COMMAND, MAKEWPARAM(QuitMenuItem, 0), 0);
    }
    const bool ended = WaitUntil(
        [&] {
            for (const auto& process : processes)
                if (process && ::WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0)
                    return false;
            return PanelWindows().empty();
        },
        timeout);
    if (ended)
        return 0;
    Fail(L"Kelvora is still running");
    return 1;
}

int Shortcut(const std::wstring& file)
{
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    int result = 1;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IShellLinkW, reinterpret_cast<void**>(&link))))
    {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))))
        {
            wchar_t target[MAX_PATH] = {};
            if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)))
            {
                Print(target);
                result = 0;
            }
            persist->Release();
        }
        link->Release();
    }
    ::CoUninitialize();
    if (result != 0)
        Fail(L"cannot read the shortcut " + file);
    return result;
}

std::wstring VersionString(const std::vector<BYTE>& block, const std::wstring& name)
{
    struct Translation
    {
        WORD Language, CodePage;
    };
    Translation* translations = nullptr;
    UINT size = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation))
        return {};
    wchar_t key[64];
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\", translations[0].Language,
                  translations[0].CodePage);
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), (key + name).c_str(), reinterpret_cast<void**>(&value),
                          &size) ||
        size == 0)
        return {};
    return value;
}

// Writes the first icon group as an ICO file: its images in the group's order, right after the
// directory, as an ICO file made by resources/make_tray_icon.py lays them out. Prints the group's
// number and its image sizes.
bool SaveFirstIconGroup(const std::wstring& exe, const std::wstring& out)
{
    using unique_library = unique_handle<NullHandleTraits<HMODULE, ::FreeLibrary>>;
    const unique_library image(::LoadLibraryExW(
        exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!image)
        return false;
    const auto resource = [&image](LPCWSTR name, LPCWSTR type) -> std::vector<BYTE> {
        HRSRC found = ::FindResourceW(image.get(), name, type);
        const auto* bytes =
            found ? static_cast<const BYTE*>(::LockResource(::LoadResource(image.get(), found)))
                  : nullptr;
        return bytes ? std::vector<BYTE>(bytes, bytes + ::SizeofResource(image.get(), found))
                     : std::vector<BYTE>{};
    };
    // The group Explorer shows is the first one the resource directory lists.
    LPWSTR first = nullptr;
    ::EnumResourceNamesW(
        image.get(), RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            *reinterpret_cast<LPWSTR*>(found) = name;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    if (!first || !IS_INTRESOURCE(first))
        return false;
    Print(L"IconGroup=" + std::to_wstring(reinterpret_cast<ULONG_PTR>(first)));

    // GRPICONDIR: a 6-byte header, then 14-byte entries ending in the image's 16-bit number. An
    // ICO file has the same header, then 16-byte entries ending in the image's 32-bit offset.
    const std::vector<BYTE> group = resource(first, RT_GROUP_ICON);
    const std::size_t count = group.size() >= 6 ? group[4] | (group[5] << 8) : 0;
    if (count == 0 || group.size() < 6 + 14 * count)
        return false;
    std::vector<BYTE> directory(group.begin(), group.begin() + 6);
    std::vector<BYTE> images;
    std::wstring sizes;
    for (std::size_t i = 0; i < count; ++i)
    {
        const BYTE* entry = group.data() + 6 + 14 * i;
        const WORD number = static_cast<WORD>(entry[12] | (entry[13] << 8));
        const std::vector<BYTE> picture = resource(MAKEINTRESOURCEW(number), RT_ICON);
        if (picture.empty())
            return false;
        const auto offset = static_cast<DWORD>(6 + 16 * count + images.size());
        directory.insert(directory.end(), entry, entry + 12);
        for (int shift = 0; shift < 32; shift += 8)
            directory.push_back(static_cast<BYTE>(offset >> shift));
        images.insert(images.end(), picture.begin(), picture.end());
        sizes += (sizes.empty() ? L"" : L",") + std::to_wstring(entry[0] == 0 ? 256 : entry[0]);
    }
    Print(L"IconSizes=" + sizes);
    directory.insert(directory.end(), images.begin(), images.end());
    const unique_file file(::CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    const auto size = static_cast<DWORD>(directory.size());
    return file && ::WriteFile(file.get(), directory.data(), size, &written, nullptr) &&
           written == size;
}

int Resources(const std::wstring& exe, const std::wstring& iconOut)
{
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    std::vector<BYTE> block(size);
    if (size == 0 || !::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()))
    {
        Fail(L"no version information in " + exe);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO))
    {
        const auto dotted = [](DWORD high, DWORD low) {
            return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." +
                   std::to_wstring(HIWORD(low)) + L"." + std::to_wstring(LOWORD(low));
        };
        Print(L"FixedFileVersion=" + dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
        Print(L"FixedProductVersion=" +
              dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
    }
    for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion",
                                L"ProductVersion", L"OriginalFilename", L"LegalCopyright"})
        Print(std::wstring(name) + L"=" + VersionString(block, name));
    if (!iconOut.empty() && !SaveFirstIconGroup(exe, iconOut))
    {
        Fail(L"no icon in " + exe);
        return 1;
    }
    return 0;
}

// Names what is still running in the job, with the titles of its visible windows (such as a
// message box that waits for an answer no one gives).
void DescribeJob(HANDLE job)
{
    struct
    {
        JOBOBJECT_BASIC_PROCESS_ID_LIST List;
        ULONG_PTR More[63];
    } processes{};
    processes.List.NumberOfAssignedProcesses = 64;
    if (!::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &processes,
                                     sizeof(processes), nullptr))
        return;
    for (DWORD i = 0; i < processes.List.NumberOfProcessIdsInList && i < 64; ++i)
    {
        const auto id = static_cast<DWORD>(processes.List.ProcessIdList[i]);
        std::wstring name(MAX_PATH, L'\0');
        DWORD size = MAX_PATH;
        const unique_kernel_handle process(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
        if (process && ::QueryFullProcessImageNameW(process.get(), 0, name.data(), &size))
            name.resize(size);
        else
            name = L"?";
        std::pair<DWORD, std::wstring> windows{id, L""};
        ::EnumWindows(
            [](HWND window, LPARAM found) -> BOOL {
                auto& [owner, titles] = *reinterpret_cast<std::pair<DWORD, std::wstring>*>(found);
                DWORD windowOwner = 0;
                ::GetWindowThreadProcessId(window, &windowOwner);
                wchar_t title[256] = {};
                if (windowOwner == owner && ::IsWindowVisible(window) &&
                    ::GetWindowTextW(window, title, 256) > 0)
                    titles += L" \"" + std::wstring(title) + L"\"";
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        Fail(L"  process " + std::to_wstring(id) + L" " + name + windows.second);
    }
}

// A job holds the program and whatever it starts, such as an uninstaller's copy of itself
// that goes on after the uninstaller has exited.
int RunAll(std::chrono::milliseconds timeout, const std::vector<std::wstring>& command)
{
    // Quotes only where needed: an installer does not see a quoted "/S" as its switch.
    std::wstring commandLine;
    for (const auto& word : command)
    {
        if (!commandLine.empty())
            commandLine += L" ";
        const bool quote = word.empty() || word.find_first_of(L" \t") != std::wstring::npos;
        commandLine += quote ? L"\"" + word + L"\"" : word;
    }
    // Under Wine the first process that needs the desktop starts explorer.exe to host it, and
    // it runs as long as the session: started from inside the job it would never let it end.
    ::GetDesktopWindow();
    const unique_kernel_handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(command.front().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED, nullptr, nullptr, &startup, &info))
    {
        Fail(L"cannot start " + command.front());
        return 2;
    }
    const unique_kernel_handle process(info.hProcess);
    const unique_kernel_handle thread(info.hThread);
    if (!::AssignProcessToJobObject(job.get(), process.get()))
    {
        ::TerminateProcess(process.get(), 1);
        Fail(L"cannot put the program into a job");
        return 2;
    }
    ::ResumeThread(thread.get());
    const bool ended = WaitUntil(
        [&] {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
            return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0 &&
                   ::QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation,
                                               &accounting, sizeof(accounting), nullptr) &&
                   accounting.ActiveProcesses == 0;
        },
        timeout);
    if (!ended)
    {
        Fail(L"still running: " + command.front());
        DescribeJob(job.get());
        ::TerminateJobObject(job.get(), 1);
        return 1;
    }
    DWORD code = 1;
    ::GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

} // namespace
} // namespace kelvora

int wmain(int argc, wchar_t** argv)
{
    using namespace kelvora;
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    const auto seconds = [&](std::size_t at) {
        return std::chrono::milliseconds(
            at < arguments.size() ? 1000 * std::wcstol(arguments[at].c_str(), nullptr, 10) : 0);
    };
    const std::wstring command = arguments.empty() ? L"" : arguments[0];
    if (command == L"panels" && arguments.size() == 1)
    {
        Print(std::to_wstring(PanelWindows().size()));
        return 0;
    }
    if (command == L"wait-panel" && arguments.size() == 2)
        return WaitPanel(seconds(1));
    if (command == L"show-panel" && arguments.size() == 2)
        return ShowPanel(seconds(1));
    if (command == L"quit" && arguments.size() == 2)
        return Quit(seconds(1));
    if (command == L"shortcut" && arguments.size() == 2)
        return Shortcut(arguments[1]);
    if (command == L"resources" && (arguments.size() == 2 || arguments.size() == 3))
        return Resources(arguments[1], arguments.size() == 3 ? arguments[2] : L"");
    if (command == L"run-all" && arguments.size() >= 3)
        return RunAll(seconds(1), {arguments.begin() + 2, arguments.end()});
    Fail(L"unknown command; see the comment at the top of windows_probe.cpp");
    return 2;
}
