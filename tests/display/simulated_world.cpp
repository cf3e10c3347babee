/*
 * Implements the fixture behind the discovery and sync tests, along with helpers that read the
 * simulator's call log. SetUp and Load empty the global discovery lists without releasing any
 * handle. Load then installs the simulator's monitor functions and display sources, and TearDown
 * resets both tables to empty. Calls, CallsOf and DescribeCall turn log records into comparable
 * text, and ScenarioMonitorOf finds out which scenario monitor a handle belongs to by probing it.
 */
#include "simulated_world.h"

#include <algorithm>

namespace kelvora
{
namespace
{

// Clears the lists without destroying their handles, since those handles belong to a world that
// has already been replaced.
void ForgetDiscovery()
{
    PhysicalMonitors.clear();
    DisplayDevices.clear();
    DisplayMonitors.clear();
}

} // namespace

void SimulatedWorld::SetUp()
{
    ForgetDiscovery();
}

void SimulatedWorld::TearDown()
{
    ForgetDiscovery();
    // Empty tables after each test, so a later test that loads nothing cannot reach this test's
    // simulator.
    MonitorApi = MonitorApiTable{};
    PlatformDisplaySources = DisplaySources{};
}

::testing::AssertionResult SimulatedWorld::Load(std::string_view scenario)
{
    ForgetDiscovery();
    std::string error;
    // On failure, the parser's error text becomes the assertion message, and the tables are left
    // as they were.
    if (!simulator::LoadScenario(scenario, "scenario", error))
        return ::testing::AssertionFailure() << error;
    MonitorApi = simulator::Api();
    PlatformDisplaySources = simulator::Sources();
    return ::testing::AssertionSuccess();
}

std::string DescribeCall(const simulator::CallRecord& call)
{
    std::string text = std::to_string(call.Monitor) + " " + call.Function;
    // The handles a discovery got follow its display and count, and differ from run to run.
    const std::size_t shown =
        call.Function == "GetPhysicalMonitorsFromHMONITOR" ? 2 : call.Arguments.size();
    for (std::size_t i = 0; i < std::min(shown, call.Arguments.size()); ++i)
        text += (i == 0 ? " " : ",") + std::to_string(call.Arguments[i]);
    return text;
}

std::vector<std::string> Calls()
{
    std::vector<std::string> calls;
    for (const auto& call : simulator::CallLog())
        calls.push_back(DescribeCall(call));
    return calls;
}

std::vector<std::string> CallsOf(std::string_view function)
{
    std::vector<std::string> calls;
    for (const auto& call : simulator::CallLog())
    {
        if (call.Function == function)
            calls.push_back(DescribeCall(call));
    }
    return calls;
}

int ScenarioMonitorOf(MonitorHandle handle)
{
    ColorTemperatureCode code = 0;
    (void)simulator::GetMonitorColorTemperature(handle, &code); // only its log record matters
    // The probe's own log record is the last one and carries the handle's scenario monitor. The
    // probe also adds that record to the log.
    return simulator::CallLog().back().Monitor;
}

} // namespace kelvora
