#include "panel/panel_refresh.h"

#include "display/discovery.h"
#include "display/sync.h"
#include "model/decimal_text.h"
#include "model/monitor_controls.h"
#include "panel/panel_layout.h"
#include "panel/panel_state.h"

#include <limits>

namespace kelvora
{

namespace
{

constexpr std::int64_t RefreshSkipMilliseconds = 10000;

int FindItemByData(PanelView& view, Control selector, std::int64_t data)
{
    const int count = view.ItemCount(selector);
    for (int index = 0; index < count; ++index)
        if (view.ItemData(selector, index) == data)
            return index;
    return -1;
}

// A stored code as a selector index; codes outside int select nothing rather than wrapping.
int IndexOrNone(std::int64_t code)
{
    if (code < 0 || code > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(code);
}

void ShowPercent(PanelView& view, Control slider, Control valueText, std::int64_t percent)
{
    view.SetSliderPosition(slider, percent);
    view.SetText(valueText, DecimalText(percent));
}

void ShowRecord(PanelView& view, const MonitorControls& record)
{
    view.SelectIndex(Control::MonitorSelector,
                     FindItemByData(view, Control::MonitorSelector, record.Number));
    view.SetToolTip(Control::MonitorSelector, record.Description);

    ShowPercent(view, Control::BrightnessSlider, Control::BrightnessValue, record.Brightness);
    ShowPercent(view, Control::ContrastSlider, Control::ContrastValue, record.Contrast);

    view.SelectIndex(Control::TemperatureSelector, IndexOrNone(record.Temperature));
    view.SetText(Control::TemperatureValue, view.ShownText(Control::TemperatureSelector));

    ShowPercent(view, Control::RedSlider, Control::RedValue, record.Red);
    ShowPercent(view, Control::GreenSlider, Control::GreenValue, record.Green);
    ShowPercent(view, Control::BlueSlider, Control::BlueValue, record.Blue);

    CustomColorMode = record.Temperature == 0;
    ApplyCustomColorMode(view, CustomColorMode);

    // An unread volume (-1) puts the slider at 0 through the view's clamp.
    ShowPercent(view, Control::VolumeSlider, Control::VolumeValue, record.Volume);

    view.SelectIndex(Control::InputSelector, -1);
    if (record.Input > 0)
        view.SelectIndex(Control::InputSelector,
                         FindItemByData(view, Control::InputSelector, record.Input));
}

// A rebuild keeps the selector's index and a refresh may select another item, while discovery
// numbers the monitors afresh: a monitor that drops off or comes back renumbers the others. A
// picked monitor is the one the panel shows, so that no slider or reset reaches a monitor the
// user cannot see; 0, every monitor until the user picks one, stays as it is. The refresh that
// follows every rebuild sets it.
void FollowShownMonitor(std::int64_t shownNumber)
{
    if (SelectedMonitorNumber != 0 && shownNumber != 0)
        SelectedMonitorNumber = shownNumber;
}

} // namespace

std::int64_t SelectorMonitorNumber(PanelView& view)
{
    const int selected = view.SelectedIndex(Control::MonitorSelector);
    return selected < 0 ? 0 : view.ItemData(Control::MonitorSelector, selected);
}

void RefreshPanel(PanelView& view, std::int64_t force)
{
    std::int64_t number = SelectorMonitorNumber(view);
    if (number == 0)
        number = 1;

    const std::int64_t now = ClockMilliseconds();
    if (force == 0 && LastRefreshTime > 0 && LastRefreshMonitor == number &&
        now - LastRefreshTime < RefreshSkipMilliseconds)
        return;
    LastRefreshTime = now;
    LastRefreshMonitor = number;

    if (MonitorControls* record = FindMonitorControls(MonitorSettings, number, u"", u""))
        record->PendingGet = FlagAll;
    SyncMonitorControls(MonitorSettings, true);

    const MonitorControls* record = FindMonitorControls(MonitorSettings, number, u"", u"");
    if (record == nullptr)
        return;
    // A copy: the view's calls must not be able to pull the record from under us.
    const MonitorControls shown(*record);
    ShowRecord(view, shown);
    FollowShownMonitor(shown.Number);
}

void FillMonitorSelector(PanelView& view)
{
    int keep = view.SelectedIndex(Control::MonitorSelector);
    if (keep < 0)
        keep = 0;

    DiscoverMonitors();
    MonitorSettings.clear();
    SyncMonitorControls(MonitorSettings, false);

    view.ClearItems(Control::MonitorSelector);
    if (MonitorSettings.empty())
        return;
    for (const MonitorControls& record : MonitorSettings)
        view.AppendItem(Control::MonitorSelector, DecimalText(record.Number) + u": " + record.Name,
                        record.Number);
    view.SelectIndex(Control::MonitorSelector, keep);
}

} // namespace kelvora
