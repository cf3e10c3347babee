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

// Polls until the condition holds; false on time-out.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = DefaultTimeout);

// A Linux path from the test environment as the Z: path Wine programs see.
std::wstring WindowsPath(const std::string& linuxPath);
std::string EnvironmentValue(const char* name);

class KelvoraProcess
{
  public:
    explicit KelvoraProcess(const std::vector<std::wstring>& parameters = {});
    ~KelvoraProcess();
    KelvoraProcess(const KelvoraProcess&) = delete;
    KelvoraProcess& operator=(const KelvoraProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    // True once the process has ended within the time-out; the exit code then is ExitCode().
    bool WaitForExit(std::chrono::milliseconds timeout = DefaultTimeout);
    DWORD ExitCode() const;
    // Ends the process the way Windows ends a log-on, and waits for it.
    bool EndSession();

  private:
    HANDLE process_ = nullptr;
};

// The panel window of the running instance, once it exists.
HWND WaitForPanel(std::chrono::milliseconds timeout = DefaultTimeout);

} // namespace kelvora::e2e
