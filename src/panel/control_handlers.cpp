#include "panel/control_handlers.h"

#include "display/sync.h"
#include "model/decimal_text.h"
#include "model/monitor_controls.h"
#include "panel/panel_layout.h"
#include "panel/panel_refresh.h"
#include "panel/panel_state.h"

#include <vector>

namespace kelvora
{

namespace
{

constexpr std::u16string_view ResetTitle = u"Reset monitor settings?";
constexpr std::u16string_view ResetQuestion =
    u"Are you sure you want to reset the monitor settings to manufacturer defaults?";

struct TargetSet
{
    bool EveryRecord = false;
    std::vector<MonitorControls*> Records;
};

// Valid only until the list next changes: decide it right before writing the records.
TargetSet DecideTargets(PanelView& view)
{
    TargetSet targets;
    if (SelectedMonitorNumber == 0 || view.IsCtrlDown())
    {
        targets.EveryRecord = true;
        for (MonitorControls& record : MonitorSettings)
            targets.Records.push_back(&record);
    }
    else if (MonitorControls* record =
                 FindMonitorControls(MonitorSettings, SelectedMonitorNumber, u"", u""))
    {
        targets.Records.push_back(record);
    }
    return targets;
}

struct PercentControl
{
    Control Slider;
    Control ValueText;
    ControlFlags Bits;
    std::int64_t MonitorControls::*Field;
    bool SetsCustomColor; // a gain: switches the record to custom gains
};

constexpr PercentControl PercentControls[] = {
    {Control::BrightnessSlider, Control::BrightnessValue, FlagBrightness,
     &MonitorControls::Brightness, false},
    {Control::ContrastSlider, Control::ContrastValue, FlagContrast, &MonitorControls::Contrast,
     false},
    {Control::VolumeSlider, Control::VolumeValue, FlagVolume, &MonitorControls::Volume, false},
    {Control::RedSlider, Control::RedValue, FlagTemperature | FlagRed, &MonitorControls::Red, true},
    {Control::GreenSlider, Control::GreenValue, FlagTemperature | FlagGreen,
     &MonitorControls::Green, true},
    {Control::BlueSlider, Control::BlueValue, FlagTemperature | FlagBlue, &MonitorControls::Blue,
     true},
};

void HandleSlider(PanelView& view, const PercentControl& control)
{
    const int value = view.SliderPosition(control.Slider);
    const TargetSet targets = DecideTargets(view);
    for (MonitorControls* record : targets.Records)
    {
        // Ctrl must not give a monitor without a readable volume a made-up one.
        if (control.Field == &MonitorControls::Volume && targets.EveryRecord && record->Volume < 0)
            continue;
        record->PendingSet = control.Bits;
        record->*control.Field = value;
        if (control.SetsCustomColor)
            record->Temperature = 0;
    }
    SyncMonitorControls(MonitorSettings, false);
    view.SetText(control.ValueText, DecimalText(value));
    if (control.SetsCustomColor)
    {
        view.SelectIndex(Control::TemperatureSelector, 0);
        view.SetText(Control::TemperatureValue, view.ShownText(Control::TemperatureSelector));
    }
}

void HandleInput(PanelView& view)
{
    const std::int64_t code =
        view.ItemData(Control::InputSelector, view.SelectedIndex(Control::InputSelector));
    // Switching every monitor to one input would blank all but one: the selected one only.
    MonitorControls* record = FindMonitorControls(MonitorSettings, SelectedMonitorNumber, u"", u"");
    if (record == nullptr)
        return;
    record->PendingSet = FlagInput;
    record->Input = code;
    SyncMonitorControls(MonitorSettings, false);
}

void HandleTemperature(PanelView& view)
{
    const int code = view.SelectedIndex(Control::TemperatureSelector);
    CustomColorMode = code == 0;
    const ControlFlags bits =
        CustomColorMode ? FlagTemperature | FlagRed | FlagGreen | FlagBlue : FlagTemperature;
    // The gain sliders become usable before the monitor, which may take seconds, answers.
    ApplyCustomColorMode(view, CustomColorMode);
    for (MonitorControls* record : DecideTargets(view).Records)
    {
        record->PendingSet = bits;
        record->Temperature = code;
    }
    SyncMonitorControls(MonitorSettings, false);
    view.SetText(Control::TemperatureValue, view.ShownText(Control::TemperatureSelector));
}

void HandleReset(PanelView& view)
{
    // The box dispatches messages, so a device change may rebuild the list while it is open:
    // Ctrl and the records are taken only once it has closed.
    if (!view.ConfirmReset(ResetTitle, ResetQuestion))
        return;
    for (MonitorControls* record : DecideTargets(view).Records)
    {
        record->PendingSet = FlagReset;
        record->Reset = 1;
    }
    SyncMonitorControls(MonitorSettings, false);
    RefreshPanel(view, 1);
}

void HandleMonitorSelector(PanelView& view)
{
    // The item's own number, not its index: list order and discovery numbers can differ.
    SelectedMonitorNumber = SelectorMonitorNumber(view);
    RefreshPanel(view, SelectedMonitorNumber);
}

} // namespace

void HandleControlChange(PanelView& view, Control control)
{
    for (const PercentControl& percent : PercentControls)
        if (percent.Slider == control)
            return HandleSlider(view, percent);

    switch (control)
    {
    case Control::InputSelector:
        HandleInput(view);
        break;
    case Control::TemperatureSelector:
        HandleTemperature(view);
        break;
    case Control::ResetButton:
        HandleReset(view);
        break;
    case Control::MonitorSelector:
        HandleMonitorSelector(view);
        break;
    default:
        break;
    }
}

} // namespace kelvora
