/*
 * Starts kelvora.exe as a child process, keeps its process handle for waiting on it, reading its
 * exit code and ending it, and finds its panel window by class name. WaitUntil is the shared
 * polling loop that WaitForPanel and the tests build on. EndSession needs the panel to exist,
 * since it asks the panel rather than the process.
 */
#include "kelvora_process.h"

#include <cstdlib>
#include <thread>

namespace kelvora::e2e
{

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the deadline, so it runs at least once even with a zero
    // timeout, and a success found after the deadline still counts.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        MSG message;
        // Drains the calling thread's queue each round so the test's own windows keep answering.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::wstring WindowsPath(const std::string& linuxPath)
{
    // Only absolute paths get the Z: drive, and each byte is widened on its own with no UTF-8
    // decoding, so "/tmp/k.exe" becomes "Z:\tmp\k.exe".
    std::wstring path = linuxPath.starts_with('/') ? L"Z:" : L"";
    for (char c : linuxPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

KelvoraProcess::KelvoraProcess(const std::vector<std::wstring>& parameters,
                               const std::wstring& executable)
{
    const std::wstring exe =
        executable.empty() ? WindowsPath(EnvironmentValue("KELVORA_EXE")) : executable;
    // Only the executable is quoted; parameters are joined by single spaces as given, so one that
    // holds spaces must arrive already quoted.
    std::wstring commandLine = L"\"" + exe + L"\"";
    for (const auto& parameter : parameters)
        commandLine += L" " + parameter;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info))
    {
        ::CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
    }
    else
        startError_ = ::GetLastError();
}

KelvoraProcess::~KelvoraProcess()
{
    if (!process_)
        return;
    // A process still running is ended with exit code 1 and given up to ten seconds to go before
    // its handle is closed.
    if (!WaitForExit(0ms))
    {
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, 10000);
    }
    ::CloseHandle(process_);
}

bool KelvoraProcess::WaitForExit(std::chrono::milliseconds timeout) const
{
    return process_ &&
           ::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

bool KelvoraProcess::WaitForIdle(std::chrono::milliseconds timeout) const
{
    return process_ && ::WaitForInputIdle(process_, static_cast<DWORD>(timeout.count())) == 0;
}

DWORD KelvoraProcess::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_, &code);
    return code;
}

bool KelvoraProcess::EndSession()
{
    HWND panel = WaitForPanel(id_);
    DWORD_PTR answer = 0;
    if (!panel ||
        !::SendMessageTimeoutW(panel, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer))
        return false;
    // A refusal, no answer within 30 seconds, or a process still running after DefaultTimeout all
    // give false.
    return answer == TRUE && WaitForExit();
}

HWND WaitForPanel(DWORD processId, std::chrono::milliseconds timeout)
{
    const auto find = [processId] {
        for (HWND window = ::FindWindowExW(nullptr, nullptr, L"KelvoraPanel", nullptr); window;
             window = ::FindWindowExW(nullptr, window, L"KelvoraPanel", nullptr))
        {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (processId == 0 || owner == processId)
                return window;
        }
        return HWND{};
    };
    HWND panel = nullptr;
    // The result is not needed: panel keeps the last search, which stays null on time-out.
    WaitUntil([&] { return (panel = find()) != nullptr; }, timeout);
    return panel;
}

} // namespace kelvora::e2e
