#pragma once

#include "display/discovery.h"
#include "display/display_sources.h"
#include "display/monitor_api.h"
#include "simulator/simulator.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvora
{

// Discovery and the pass run over the in-process simulator. Every world a test loads starts
// with empty discovery lists, so no handle of an earlier world is ever released.
class SimulatedWorld : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] ::testing::AssertionResult Load(std::string_view scenario);
};

// A simulator call as "<monitor> <Function> <arguments>".
std::string DescribeCall(const simulator::CallRecord& call);
// Every simulator call since the log was last cleared.
std::vector<std::string> Calls();
std::vector<std::string> CallsOf(std::string_view function);

// The scenario's 0-based monitor a handle belongs to (the probe adds to the call log).
int ScenarioMonitorOf(MonitorHandle handle);

} // namespace kelvora
