#include "display/sync.h"

#include "display/discovery.h"
#include "display/monitor_api.h"
#include "model/decimal_text.h"
#include "model/value_scaling.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace kelvora
{

std::function<void(int milliseconds)> PauseAfterFactoryReset = [](int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
};

namespace
{

// MCCS VCP codes.
constexpr std::uint8_t VcpBrightness = 0x10;
constexpr std::uint8_t VcpContrast = 0x12;
constexpr std::uint8_t VcpRedGain = 0x16;
constexpr std::uint8_t VcpGreenGain = 0x18;
constexpr std::uint8_t VcpBlueGain = 0x1A;
constexpr std::uint8_t VcpInputSource = 0x60;
constexpr std::uint8_t VcpVolume = 0x62;

// Monitors need time to settle after a factory reset before they take further commands.
constexpr int FactoryResetPauseMilliseconds = 1500;

// A failed read stores this; it is never sent back to a monitor as if it were a setting.
constexpr std::int64_t Unknown = -1;

// MCCS values are 16-bit. A hand-edited profile can hold anything, and a value beyond this would
// reach the monitor cut to 32 bits, as some other setting.
constexpr std::int64_t LargestDeviceValue = 0xFFFF;

// MC_COLOR_TEMPERATURE runs from MC_COLOR_TEMPERATURE_UNKNOWN (0) to
// MC_COLOR_TEMPERATURE_11500K (8).
constexpr std::int64_t LargestPresetCode = 8;

// An entry the loader could not resolve counts as a failed call.
template <typename Result, typename... Parameters, typename... Arguments>
[[nodiscard]] bool Call(Result (*entry)(Parameters...), Arguments... arguments)
{
    return entry && entry(arguments...) != 0;
}

// Write results are not checked: a failed write is dropped, and the next read of the value
// shows what the monitor holds.
template <typename Result, typename... Parameters, typename... Arguments>
void Send(Result (*entry)(Parameters...), Arguments... arguments)
{
    if (entry)
        entry(arguments...);
}

bool IsDeviceValue(std::int64_t value)
{
    return value >= 0 && value <= LargestDeviceValue;
}

// Nothing when the setting is unknown or its range is not one a monitor could report.
std::optional<Dword> DeviceValue(std::int64_t percent, std::int64_t min, std::int64_t max)
{
    if (percent == Unknown || !IsDeviceValue(min) || !IsDeviceValue(max) || min > max)
        return std::nullopt;
    const std::int64_t value = PercentToValue(percent, min, max);
    if (!IsDeviceValue(value))
        return std::nullopt;
    return static_cast<Dword>(value);
}

// -1, an unreadable preset, is no code either.
void SendPreset(MonitorHandle handle, std::int64_t preset)
{
    if (preset >= 0 && preset <= LargestPresetCode)
        Send(MonitorApi.SetMonitorColorTemperature, handle,
             static_cast<ColorTemperatureCode>(preset));
}

void SendScaled(WinBool (*entry)(MonitorHandle, Dword), MonitorHandle handle, std::int64_t percent,
                std::int64_t min, std::int64_t max)
{
    if (const auto value = DeviceValue(percent, min, max))
        Send(entry, handle, *value);
}

void SendScaledVcp(MonitorHandle handle, std::uint8_t code, std::int64_t percent,
                   std::int64_t maximum)
{
    if (const auto value = DeviceValue(percent, 0, maximum))
        Send(MonitorApi.SetVCPFeature, handle, code, *value);
}

MonitorControls NewRecord(const PhysicalMonitor& monitor)
{
    MonitorControls record;
    record.Number = monitor.Number;
    record.Name = monitor.Name + u" (" + monitor.Description + u")";
    record.Description = monitor.Description + u" (" + DecimalText(monitor.X) + u", " +
                         DecimalText(monitor.Y) + u" " + DecimalText(monitor.Width) + u" x " +
                         DecimalText(monitor.Height) + u")";
    record.Device = monitor.Device;
    record.DevicePath = monitor.DevicePath;
    record.Brightness = Unknown;
    record.Contrast = Unknown;
    record.Volume = Unknown;
    record.PendingGet = FlagAll;
    return record;
}

void WritePending(MonitorControls& record, MonitorHandle handle)
{
    const auto& api = MonitorApi;
    const ControlFlags set = record.PendingSet;
    if ((set & FlagReset) && record.Reset != 0)
    {
        // A reset replaces every other write of this pass.
        Send(api.RestoreMonitorFactoryDefaults, handle);
        Send(api.RestoreMonitorFactoryColorDefaults, handle);
        if (PauseAfterFactoryReset)
            PauseAfterFactoryReset(FactoryResetPauseMilliseconds);
        return;
    }
    if (set & FlagTemperature)
    {
        SendPreset(handle, record.Temperature);
        // Preset 0 means custom gains; any other preset owns the gains itself.
        if (record.Temperature == 0)
        {
            if (set & FlagRed)
                SendScaledVcp(handle, VcpRedGain, record.Red, record.MaxRed);
            if (set & FlagGreen)
                SendScaledVcp(handle, VcpGreenGain, record.Green, record.MaxGreen);
            if (set & FlagBlue)
                SendScaledVcp(handle, VcpBlueGain, record.Blue, record.MaxBlue);
        }
    }
    if (set & FlagBrightness)
        SendScaled(api.SetMonitorBrightness, handle, record.Brightness, record.MinBrightness,
                   record.MaxBrightness);
    if (set & FlagContrast)
        SendScaled(api.SetMonitorContrast, handle, record.Contrast, record.MinContrast,
                   record.MaxContrast);
    if (set & FlagVolume)
        SendScaledVcp(handle, VcpVolume, record.Volume, record.MaxVolume);
    // Input codes are sent as they are, unscaled; 0 is no input.
    if ((set & FlagInput) && record.Input > 0 && IsDeviceValue(record.Input))
        Send(api.SetVCPFeature, handle, VcpInputSource, static_cast<Dword>(record.Input));
}

// Gains and volume have no minimum; their maximum stays 100 unless the monitor reports one.
void ReadFromZero(MonitorHandle handle, std::uint8_t code, std::int64_t& maximum,
                  std::int64_t& percent)
{
    maximum = 100;
    Dword current = 0, reported = 0;
    if (Call(MonitorApi.GetVCPFeatureAndVCPFeatureReply, handle, code, nullptr, &current,
             &reported))
    {
        maximum = reported;
        percent = ValueToPercent(current, 0, maximum);
    }
    else
        percent = Unknown;
}

using RangeRead = WinBool (*)(MonitorHandle, Dword*, Dword*, Dword*);

// Some monitors answer the plain VCP code but not the high-level call; that answer carries no
// minimum, so the one already held stays.
void ReadRange(MonitorHandle handle, RangeRead read, std::uint8_t code, std::int64_t& minimum,
               std::int64_t& maximum, std::int64_t& percent)
{
    Dword low = 0, current = 0, high = 0;
    if (Call(read, handle, &low, &current, &high))
    {
        minimum = low;
        maximum = high;
        percent = ValueToPercent(current, minimum, maximum);
    }
    else if (Call(MonitorApi.GetVCPFeatureAndVCPFeatureReply, handle, code, nullptr, &current,
                  &high))
    {
        maximum = high;
        percent = ValueToPercent(current, minimum, maximum);
    }
    else
    {
        percent = Unknown;
        minimum = 0;
        maximum = 100;
    }
}

void ReadPending(MonitorControls& record, MonitorHandle handle)
{
    const auto& api = MonitorApi;
    const ControlFlags get = record.PendingGet;
    if (get & FlagTemperature)
    {
        ColorTemperatureCode code = 0;
        record.Temperature = Call(api.GetMonitorColorTemperature, handle, &code) ? code : Unknown;
        ReadFromZero(handle, VcpRedGain, record.MaxRed, record.Red);
        ReadFromZero(handle, VcpGreenGain, record.MaxGreen, record.Green);
        ReadFromZero(handle, VcpBlueGain, record.MaxBlue, record.Blue);
        // An unreadable preset is not written back.
        SendPreset(handle, record.Temperature);
    }
    if (get & FlagBrightness)
        ReadRange(handle, api.GetMonitorBrightness, VcpBrightness, record.MinBrightness,
                  record.MaxBrightness, record.Brightness);
    if (get & FlagContrast)
        ReadRange(handle, api.GetMonitorContrast, VcpContrast, record.MinContrast,
                  record.MaxContrast, record.Contrast);
    if (get & FlagVolume)
        ReadFromZero(handle, VcpVolume, record.MaxVolume, record.Volume);
    if (get & FlagInput)
    {
        Dword current = 0;
        record.Input = Call(api.GetVCPFeatureAndVCPFeatureReply, handle, VcpInputSource, nullptr,
                            &current, nullptr)
                           ? std::int64_t{current}
                           : Unknown;
    }
}

} // namespace

void SyncMonitorControls(MonitorControlsList& list, bool saveToMonitor)
{
    const auto& api = MonitorApi;
    if (!api.GetNumberOfPhysicalMonitorsFromHMONITOR || !api.SetMonitorColorTemperature)
        return;
    if (PhysicalMonitors.empty())
        DiscoverMonitors();

    for (const PhysicalMonitor& monitor : PhysicalMonitors)
    {
        MonitorControls* record = FindMonitorControls(list, 0, monitor.DevicePath, monitor.Device);
        if (!record)
        {
            list.push_back(NewRecord(monitor));
            record = &list.back();
        }
        if (record->PendingSet != 0)
        {
            WritePending(*record, monitor.Handle);
            record->PendingSet = 0;
        }
        if (saveToMonitor)
            Send(api.SaveCurrentMonitorSettings, monitor.Handle);
        if (record->PendingGet != 0)
        {
            ReadPending(*record, monitor.Handle);
            record->PendingGet = 0;
        }
        record->Reset = 0;
    }
}

} // namespace kelvora
