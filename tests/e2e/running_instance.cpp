#include "running_instance.h"

#include <dbt.h>

#include <algorithm>

namespace kelvora::e2e
{

RunningInstance::RunningInstance(const std::string& name, const std::string& scenario,
                                 const std::vector<std::wstring>& parameters,
                                 const std::wstring& executable)
    : World(name, scenario), Process(parameters, executable)
{
    if (!Process.Started())
    {
        ready_ = ::testing::AssertionFailure() << "kelvora.exe could not be started";
        return;
    }
    Panel = PanelDriver(WaitForPanel(Process.Id()));
    if (!Panel.Window())
    {
        ready_ = ::testing::AssertionFailure() << "kelvora.exe never created its panel";
        return;
    }
    // The panel exists before start-up reads the monitors, and start-up answers sent messages
    // while it adds the tray icon: only an idle event loop tells that start-up has ended.
    if (!Process.WaitForIdle())
    {
        ready_ = ::testing::AssertionFailure() << "kelvora.exe never reached its event loop";
        return;
    }
    ready_ = Settle();
}

RunningInstance::~RunningInstance()
{
    if (Process.Running())
        Process.EndSession();
}

namespace
{

// The device change has been handled to its end: after the rediscovery, the forced refresh has
// asked the last monitor to save and, if that is the monitor shown, read it (input last).
bool DeviceChangeHandled(const Calls& calls, int shownMonitor)
{
    const int last = ScenarioMonitors - 1;
    std::size_t at = 0;
    while (at < calls.size() && calls[at].Function != "GetNumberOfPhysicalMonitorsFromHMONITOR")
        ++at;
    while (at < calls.size() &&
           !(calls[at].Function == "SaveCurrentMonitorSettings" && calls[at].Monitor == last))
        ++at;
    if (at == calls.size())
        return false;
    if (shownMonitor != last)
        return true;
    for (++at; at < calls.size(); ++at)
        if (calls[at].Function == "GetVCPFeatureAndVCPFeatureReply" && calls[at].Monitor == last &&
            calls[at].Arguments == std::vector<std::int64_t>{0x60})
            return true;
    return false;
}

} // namespace

::testing::AssertionResult RunningInstance::Settle() const
{
    if (!Process.Running())
        return ::testing::AssertionFailure() << "kelvora.exe is no longer running";
    const auto mark = World.Mark();
    // Posted, unlike the device changes Windows sends: only a posted message waits behind
    // every event already queued, and the call log shows when its handling has ended.
    ::PostMessageW(Panel.Window(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    const int shown = std::max(Panel.SelectedIndex(MonitorSelector), 0);
    if (!World.WaitForCalls(mark,
                            [&](const Calls& calls) { return DeviceChangeHandled(calls, shown); }))
        return ::testing::AssertionFailure()
               << "a device change posted to the panel was never handled to its end "
                  "(rediscovery and forced refresh):\n"
               << Describe(World.CallsSince(mark));
    if (SendAndWait(Panel.Window(), WM_NULL, 0, 0) == -1)
        return ::testing::AssertionFailure() << "the panel stopped answering messages";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RunningInstance::ShowFromTray() const
{
    if (!ClickTrayIcon())
        return ::testing::AssertionFailure() << "no single icon to click in the notification area ("
                                             << TrayIconCount() << " icons)";
    if (!WaitUntil([this] { return Panel.Visible(); }))
        return ::testing::AssertionFailure() << "a click on the tray icon did not show the panel";
    if (!WaitUntil([this] { return Panel.Foreground(); }))
        return ::testing::AssertionFailure() << "the panel shown from the tray is not in front";
    // Under Wine the focus events of the click and of the panel's activation reach the program
    // through the X server; one still queued would take the foreground back from a window that
    // a test activates next.
    return Settle();
}

::testing::AssertionResult RunningInstance::Hide() const
{
    Panel.SendClose();
    if (!WaitUntil([this] { return !Panel.Visible(); }))
        return ::testing::AssertionFailure() << "a close request did not hide the panel";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasThreeDisplays()
{
    const int displays = ::GetSystemMetrics(SM_CMONITORS);
    if (displays == ScenarioMonitors)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "Wine reports " << displays
           << " displays; the end-to-end tests need an X server with three screens "
              "(scripts/test.sh starts one)";
}

ProfileRecord ScenarioRecord(int monitor)
{
    static const ProfileRecord records[ScenarioMonitors] = {
        {{"_Get", "0"},
         {"_Set", "0"},
         {"Number", "1"},
         {"MinBrightness", "0"},
         {"MaxBrightness", "200"},
         {"Brightness", "75"},
         {"MinContrast", "0"},
         {"MaxContrast", "100"},
         {"Contrast", "40"},
         {"Temperature", "3"},
         {"Reset", "0"},
         {"MaxRed", "100"},
         {"Red", "60"},
         {"MaxGreen", "100"},
         {"Green", "70"},
         {"MaxBlue", "100"},
         {"Blue", "80"},
         {"MaxVolume", "100"},
         {"Volume", "30"},
         {"Input", "17"}},
        {{"_Get", "0"},
         {"_Set", "0"},
         {"Number", "2"},
         {"MinBrightness", "0"},
         {"MaxBrightness", "100"},
         {"Brightness", "20"},
         {"MinContrast", "0"},
         {"MaxContrast", "100"},
         {"Contrast", "90"},
         {"Temperature", "0"},
         {"Reset", "0"},
         {"MaxRed", "50"},
         {"Red", "50"},
         {"MaxGreen", "50"},
         {"Green", "20"},
         {"MaxBlue", "50"},
         {"Blue", "80"},
         {"MaxVolume", "100"},
         {"Volume", "-1"},
         {"Input", "15"}},
        {{"_Get", "0"},
         {"_Set", "0"},
         {"Number", "3"},
         {"MinBrightness", "10"},
         {"MaxBrightness", "110"},
         {"Brightness", "50"},
         {"MinContrast", "0"},
         {"MaxContrast", "200"},
         {"Contrast", "50"},
         {"Temperature", "6"},
         {"Reset", "0"},
         {"MaxRed", "100"},
         {"Red", "50"},
         {"MaxGreen", "100"},
         {"Green", "50"},
         {"MaxBlue", "100"},
         {"Blue", "50"},
         {"MaxVolume", "100"},
         {"Volume", "100"},
         {"Input", "27"}},
    };
    return records[monitor];
}

::testing::AssertionResult RecordHas(const ProfileRecord& saved, const ProfileRecord& expected)
{
    std::string differences;
    for (const auto& [name, value] : expected)
    {
        const auto found = saved.find(name);
        const std::string actual = found == saved.end() ? "(missing)" : found->second;
        if (actual != value)
            differences += " " + name + " is " + actual + ", expected " + value + ";";
    }
    if (differences.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences;
}

} // namespace kelvora::e2e
