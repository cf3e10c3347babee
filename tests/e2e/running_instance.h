#pragma once

// A kelvora.exe that the test started over its own simulated monitors, with the panel driver,
// ended at the end the way Windows ends a log-on.

#include "gui_driver.h"
#include "kelvora_process.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelvora::e2e
{

class RunningInstance
{
  public:
    RunningInstance(const std::string& name, const std::string& scenario,
                    const std::vector<std::wstring>& parameters = {},
                    const std::wstring& executable = {});
    ~RunningInstance();

    SimulatedWorld World;
    KelvoraProcess Process;
    PanelDriver Panel;

    // Start-up has finished: the panel exists, and the event loop has handled a message.
    ::testing::AssertionResult Ready() const { return ready_; }
    // Every event the panel queued before this call has been handled: a device change posted
    // now waits behind them and is seen in the call log to run to its end. Needs
    // three_monitors.txt.
    ::testing::AssertionResult Settle() const;
    // A real click on the tray icon while the panel is hidden, and the panel is shown in front.
    ::testing::AssertionResult ShowFromTray() const;
    // A close request sent as another program sends it, and the panel is hidden.
    ::testing::AssertionResult Hide() const;

  private:
    ::testing::AssertionResult ready_ = ::testing::AssertionFailure();
};

// Physical monitors of the scenario that the tests expect on the test X server.
inline constexpr int ScenarioMonitors = 3;
::testing::AssertionResult HasThreeDisplays();

// The members a profile saved from three_monitors.txt as it starts holds for monitor 0..2,
// as JSON text (Device, DevicePath, Name and Description excluded).
ProfileRecord ScenarioRecord(int monitor);
// Compares the members of ScenarioRecord-like expectations with a saved record.
::testing::AssertionResult RecordHas(const ProfileRecord& saved, const ProfileRecord& expected);

} // namespace kelvora::e2e
