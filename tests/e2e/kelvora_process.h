#pragma once

// Starts and observes the real kelvora.exe from inside the same Wine prefix.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kelvora::e2e
{

using namespace std::chrono_literals;

// Generous: Wine is slow to start a process on a loaded machine; tests wait for a condition,
// never for a fixed time.
inline constexpr std::chrono::milliseconds DefaultTimeout = 60s;

// Polls until the condition holds; false on time-out. Keeps the test thread's own windows
// answering meanwhile.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = DefaultTimeout);

// A Linux path from the test environment as the Z: path Wine programs see.
std::wstring WindowsPath(const std::string& linuxPath);
std::string EnvironmentValue(const char* name);

class KelvoraProcess
{
  public:
    // The built kelvora.exe, or another copy of it.
    explicit KelvoraProcess(const std::vector<std::wstring>& parameters = {},
                            const std::wstring& executable = {});
    ~KelvoraProcess();
    KelvoraProcess(const KelvoraProcess&) = delete;
    KelvoraProcess& operator=(const KelvoraProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    // Why CreateProcessW failed, when it did.
    DWORD StartError() const { return startError_; }
    DWORD Id() const { return id_; }
    bool Running() const { return process_ && !WaitForExit(0ms); }
    // Start-up has ended: the program waits in its event loop with nothing left to handle.
    bool WaitForIdle(std::chrono::milliseconds timeout = DefaultTimeout) const;
    // True once the process has ended within the time-out; the exit code then is ExitCode().
    bool WaitForExit(std::chrono::milliseconds timeout = DefaultTimeout) const;
    DWORD ExitCode() const;
    // Ends the process the way Windows ends a log-on, and waits for it.
    bool EndSession();

  private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    DWORD startError_ = ERROR_SUCCESS;
};

// The panel window of the given process (of any process for 0), once it exists.
HWND WaitForPanel(DWORD processId = 0, std::chrono::milliseconds timeout = DefaultTimeout);

} // namespace kelvora::e2e
