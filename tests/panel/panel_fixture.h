#pragma once

#include "fake_panel_view.h"

#include "display/discovery.h"
#include "display/display_sources.h"
#include "display/monitor_api.h"
#include "display/sync.h"
#include "model/monitor_controls.h"
#include "panel/panel_layout.h"
#include "panel/panel_refresh.h"
#include "panel/panel_state.h"
#include "simulator/simulator.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvora::test
{

// One simulated monitor per display, displays in the order given.
inline std::string Displays(std::initializer_list<std::string_view> names)
{
    std::string scenario;
    for (std::string_view name : names)
        scenario += "display " + std::string(name) + "\nmonitor\n";
    return scenario;
}

inline const std::string TwoMonitors = Displays({"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"});
inline const std::string ThreeMonitors =
    Displays({"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2", "\\\\.\\DISPLAY3"});
// Discovery numbers these 1, 2, 3 in display order but lists them by device name, so the list
// and the selector read 2, 1, 3. Scenario monitor m carries number m + 1.
inline const std::string NumbersDiffer =
    Displays({"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY10", "\\\\.\\DISPLAY2"});

// The panel over simulated monitors, with its state as after start-up and a clock of our own.
class PanelTest : public ::testing::Test
{
  protected:
    std::vector<std::string> events;
    FakePanelView view{events};
    std::int64_t now = 0;

    void SetUp() override
    {
        SelectedMonitorNumber = 0;
        CustomColorMode = false;
        LastRefreshMonitor = 0;
        LastRefreshTime = 0;
        MonitorSettings.clear();
        SetClockForTesting([this] { return now; });
        PauseAfterFactoryReset = [](int) {};
        simulator::SetCallHook([this](const simulator::CallRecord& call) {
            events.push_back("monitor " + std::to_string(call.Monitor) + " " + call.Function);
        });
        FillInputSelector(view);
        FillTemperatureSelector(view);
    }

    void TearDown() override
    {
        ReleasePhysicalMonitors();
        EXPECT_TRUE(simulator::HandleErrors().empty());
        MonitorSettings.clear();
        MonitorApi = {};
        PlatformDisplaySources = {};
        simulator::SetCallHook({});
        SetClockForTesting({});
    }

    // Connects the scenario's monitors and fills the selector as start-up does.
    void LoadWorld(const std::string& scenario)
    {
        ReleasePhysicalMonitors();
        std::string error;
        ASSERT_TRUE(simulator::LoadScenario(scenario, "test", error)) << error;
        MonitorApi = simulator::Api();
        PlatformDisplaySources = simulator::Sources();
        FillMonitorSelector(view);
        ClearLogs();
    }

    void ClearLogs()
    {
        simulator::ClearCallLog();
        events.clear();
    }

    // "<function> <arguments>" of each call on scenario monitor m.
    static std::vector<std::string> CallsOn(int monitor)
    {
        std::vector<std::string> calls;
        for (const simulator::CallRecord& call : simulator::CallLog())
        {
            if (call.Monitor != monitor)
                continue;
            std::string text = call.Function;
            for (std::size_t i = 0; i < call.Arguments.size(); ++i)
                text += (i == 0 ? " " : ",") + std::to_string(call.Arguments[i]);
            calls.push_back(text);
        }
        return calls;
    }

    // The calls on monitor m that change it, reads and saves left out.
    static std::vector<std::string> WritesOn(int monitor)
    {
        std::vector<std::string> writes;
        for (const std::string& call : CallsOn(monitor))
            if (call.starts_with("Set") || call.starts_with("Restore"))
                writes.push_back(call);
        return writes;
    }

    // A record of a monitor that is not connected, as a profile leaves it.
    static MonitorControls Absent(std::int64_t number)
    {
        MonitorControls record;
        record.Number = number;
        record.Device = u"\\\\.\\DISPLAY9\\Monitor0";
        record.DevicePath = u"absent-" + std::u16string(1, static_cast<char16_t>(u'0' + number));
        record.Brightness = 77;
        record.Contrast = 66;
        record.Temperature = 5;
        record.Red = 11;
        record.Green = 22;
        record.Blue = 33;
        record.Volume = 44;
        record.Input = 3;
        return record;
    }

    void Select(Control selector, int index) { view.Selectors.at(selector).Selected = index; }
};

} // namespace kelvora::test
