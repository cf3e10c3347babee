/*
 * Turns scenario text into a World, one line at a time. Each line is trimmed, blank and '#' lines
 * are skipped, and the first word is the key while the trimmed remainder is its argument. The
 * openers 'display', 'device' and 'monitor' append to the World's lists and set the section that
 * decides which keys the following lines may use; the "current" accessors always mean the last
 * entry appended. A monitor's values are checked only when it closes, at the next opener or at the
 * end of the text, because quirk lines that relax the checks may come after the values. Devices
 * and ids that were not given are filled in last.
 */
#include "simulator/world.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace kelvora::simulator::detail
{
namespace
{

// Carriage return counts as blank, so a file with CRLF line ends trims and splits the same as one
// with LF.
constexpr std::string_view Blanks = " \t\r";

// Returns an empty view for all-blank text; otherwise the slice from the first to the last
// non-blank, e.g. "  a b \r" gives "a b" and keeps the inner space.
std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

// Runs of blanks separate words and never produce empty ones, e.g. " 1  2\t3" gives "1", "2", "3";
// all-blank text gives no words.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    for (;;)
    {
        const auto start = text.find_first_not_of(Blanks);
        if (start == std::string_view::npos)
            return words;
        text.remove_prefix(start);
        // The last word has no blank after it, so find_first_of gives npos and the min clamps it
        // to the end of the text.
        const auto end = std::min(text.find_first_of(Blanks), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
}

// Decimal, or hexadecimal with a 0x prefix.
bool ParseUnsigned(std::string_view text, std::uint32_t& value)
{
    int base = 10;
    // The prefix is only taken when a digit can follow it, so a bare "0x" stays decimal and fails
    // the end check below; "0x1F" gives 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    const auto [end, problem] =
        std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars takes no sign and reports overflow, so "-1", "+1", trailing text and values above
    // the uint32 range are all refused.
    return problem == std::errc() && end == text.data() + text.size();
}

// Decimal only; a leading minus is accepted, and the whole text must be consumed.
bool ParseSigned(std::string_view text, std::int64_t& value)
{
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && problem == std::errc() && end == text.data() + text.size();
}

// Strict UTF-8 to UTF-16. Overlong forms, surrogate code points, values above 0x10FFFF, stray
// continuation bytes and truncated sequences return false, leaving in result what was decoded
// before the bad byte.
bool DecodeUtf8(std::string_view text, std::u16string& result)
{
    // Indexed by sequence length: the smallest code point each length may encode, so C0 80, which
    // encodes 0 in two bytes, is refused as overlong.
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    result.clear();
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t code = lead;
        if (lead >= 0x80)
        {
            if ((lead & 0xE0) == 0xC0)
                length = 2, code = lead & 0x1Fu;
            else if ((lead & 0xF0) == 0xE0)
                length = 3, code = lead & 0x0Fu;
            else if ((lead & 0xF8) == 0xF0)
                length = 4, code = lead & 0x07u;
            else
                return false;
            if (i + length > text.size())
                return false;
            for (std::size_t k = 1; k < length; ++k)
            {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3Fu);
            }
            if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
        }
        // Code points beyond the BMP become a surrogate pair, e.g. U+1F600: 0x1F600 - 0x10000 =
        // 0xF600, high 0xD800 + 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000)
        {
            code -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (code >> 10));
            result += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        else
        {
            result += static_cast<char16_t>(code);
        }
        i += length;
    }
    return true;
}

// True only for names listed in FunctionNames, the only names 'missing' and 'fault' accept.
bool IsFunctionName(std::string_view name)
{
    return std::find(std::begin(FunctionNames), std::end(FunctionNames), name) !=
           std::end(FunctionNames);
}

// The first two entries of FunctionNames are the display-level ones; FaultSetting requires their
// faults to sit in a display section and all others in a monitor section.
bool IsDisplayFunction(std::string_view name)
{
    return name == FunctionNames[0] || name == FunctionNames[1];
}

// Only these two fault rules may carry a VCP code.
bool IsVcpFunction(std::string_view name)
{
    return name == "GetVCPFeatureAndVCPFeatureReply" || name == "SetVCPFeature";
}

// A feature's bounds together with a pointer to its member of MonitorValues, so the same code can
// reach that feature in Current or in Defaults.
struct FeatureRange
{
    Dword Min;
    Dword Max;
    Dword MonitorValues::*Field;
};

// Colour channels and volume have a minimum of 0. Any name not matched falls to volume; every
// caller passes only brightness, contrast, red, green, blue or volume.
FeatureRange RangeOf(const MonitorState& monitor, std::string_view feature)
{
    if (feature == "brightness")
        return {monitor.MinBrightness, monitor.MaxBrightness, &MonitorValues::Brightness};
    if (feature == "contrast")
        return {monitor.MinContrast, monitor.MaxContrast, &MonitorValues::Contrast};
    if (feature == "red")
        return {0, monitor.MaxRed, &MonitorValues::Red};
    if (feature == "green")
        return {0, monitor.MaxGreen, &MonitorValues::Green};
    if (feature == "blue")
        return {0, monitor.MaxBlue, &MonitorValues::Blue};
    return {0, monitor.MaxVolume, &MonitorValues::Volume};
}

// Keeps a reference to the World it fills and a view of the file name, so both must outlive the
// parser.
class Parser
{
  public:
    Parser(std::string_view fileName, World& world) : fileName_(fileName), world_(world) {}

    bool Run(std::string_view text, std::string& error)
    {
        while (!text.empty())
        {
            // Blank and comment lines are counted too, so error messages give the line number as
            // it is in the file.
            ++line_;
            // A last line without a newline is taken whole.
            const auto end = std::min(text.find('\n'), text.size());
            const auto content = Trim(text.substr(0, end));
            // The min keeps the final line, which has no newline to drop, from removing past the
            // end.
            text.remove_prefix(std::min(end + 1, text.size()));
            if (content.empty() || content.front() == '#')
                continue;
            const auto keyEnd = std::min(content.find_first_of(Blanks), content.size());
            // Content starts with a non-blank, so the key is never empty; the rest is trimmed
            // before it reaches the handlers.
            if (!Setting(content.substr(0, keyEnd), Trim(content.substr(keyEnd))))
            {
                error = error_;
                return false;
            }
        }
        // Nothing follows the last monitor to close it, so it is checked here.
        if (!CloseMonitor())
        {
            error = error_;
            return false;
        }
        // Runs only after every line has been read, so it sees each display's final device and
        // monitor lists.
        FillDevices();
        return true;
    }

  private:
    // Top holds until the first 'display'; afterwards it records which opener came last.
    enum class Section
    {
        Top,
        Display,
        Device,
        Monitor,
    };

    // Always returns false so that handlers can end with return Fail(...); the message has the
    // form file:line: problem.
    bool Fail(std::string_view problem)
    {
        error_ = std::string(fileName_) + ":" + std::to_string(line_) + ": " + std::string(problem);
        return false;
    }

    // Reports a line recorded earlier, because value checks run at close time, after later lines
    // have already been read.
    bool FailAt(int line, std::string_view problem)
    {
        line_ = line;
        return Fail(problem);
    }

    // Each opener appends, so back() is the entry being filled; this is safe because Setting
    // refuses section keys before any display exists.
    DisplaySpec& CurrentDisplay() { return world_.Displays.back(); }
    DeviceSpec& CurrentDevice() { return CurrentDisplay().Devices.back(); }
    MonitorState& CurrentMonitor() { return world_.Monitors.back(); }

    // Order matters: latency, missing and display-config are accepted anywhere, even inside a
    // section; 'display' always opens a new one; every other key needs a display; 'device' and
    // 'monitor' open from any section below it; only the remaining keys depend on the section.
    bool Setting(std::string_view key, std::string_view rest)
    {
        const auto words = Words(rest);
        if (key == "latency")
            return LatencySetting(words);
        if (key == "missing")
        {
            if (words.size() != 1 || !IsFunctionName(words[0]))
                return Fail("'missing' needs the name of a dxva2 function");
            world_.Missing.emplace(words[0]);
            return true;
        }
        if (key == "display-config")
        {
            if (words.size() != 1 || words[0] != "fails")
                return Fail("'display-config' takes only 'fails'");
            world_.DisplayConfigFails = true;
            return true;
        }
        if (key == "display")
            return OpenDisplay(rest);
        if (section_ == Section::Top)
            return Fail("'" + std::string(key) + "' comes before any 'display'");
        if (key == "device")
            return OpenDevice(rest);
        if (key == "monitor")
            return OpenMonitor(words);
        switch (section_)
        {
        case Section::Display:
            return DisplaySetting(key, words);
        case Section::Device:
            return DeviceSetting(key, rest, words);
        case Section::Monitor:
            return MonitorSetting(key, rest, words);
        case Section::Top:
            break;
        }
        return false;
    }

    bool LatencySetting(const std::vector<std::string_view>& words)
    {
        // 'none' resets all four delays at once by value-initialising the Latency.
        if (words.size() == 1 && words[0] == "none")
        {
            world_.Delays = Latency{};
            return true;
        }
        if (words.size() == 1 && words[0] == "realistic")
        {
            world_.Delays = RealisticLatency;
            return true;
        }
        int* target = nullptr;
        if (words.size() == 2)
            target = words[0] == "read"      ? &world_.Delays.Read
                     : words[0] == "write"   ? &world_.Delays.Write
                     : words[0] == "save"    ? &world_.Delays.Save
                     : words[0] == "restore" ? &world_.Delays.Restore
                                             : nullptr;
        std::uint32_t milliseconds = 0;
        // When there are not exactly two words, target stays null, and the short circuit keeps
        // words[1] from being read. The cap of 600000 keeps the value within int.
        if (!target || !ParseUnsigned(words[1], milliseconds) || milliseconds > 600000)
            return Fail("'latency' takes 'none', 'realistic', or read, write, save or restore "
                        "and milliseconds up to 600000");
        *target = static_cast<int>(milliseconds);
        return true;
    }

    // Takes the raw remainder, not its words, so a name with inner blanks is kept whole. Any open
    // monitor is closed and checked first.
    bool OpenDisplay(std::string_view name)
    {
        if (!CloseMonitor())
            return false;
        DisplaySpec display;
        if (name.empty() || !DecodeUtf8(name, display.Name))
            return Fail("'display' needs a device name such as \\\\.\\DISPLAY1");
        // Duplicates are compared after decoding.
        for (const auto& other : world_.Displays)
            if (other.Name == display.Name)
                return Fail("display '" + std::string(name) + "' is declared twice");
        world_.Displays.push_back(std::move(display));
        section_ = Section::Display;
        return true;
    }

    bool OpenDevice(std::string_view name)
    {
        if (!CloseMonitor())
            return false;
        auto& display = CurrentDisplay();
        DeviceSpec device;
        std::u16string own;
        // Decoding comes before the empty check, because an empty name decodes without error and
        // is then replaced.
        if (!DecodeUtf8(name, own))
            return Fail("the device name is not valid UTF-8");
        if (name.empty())
        {
            // The default name counts the devices already on this display, e.g. a third device
            // gets "Monitor2".
            const auto index = std::to_string(display.Devices.size());
            own = u"Monitor" + std::u16string(index.begin(), index.end());
        }
        // A name starting with two backslashes is taken as complete; any other is put under the
        // display, e.g. "Monitor0" on \\.\DISPLAY1 gives \\.\DISPLAY1\Monitor0.
        device.Name = own.starts_with(u"\\\\") ? own : display.Name + u"\\" + own;
        display.Devices.push_back(std::move(device));
        section_ = Section::Device;
        return true;
    }

    bool OpenMonitor(const std::vector<std::string_view>& words)
    {
        if (!CloseMonitor())
            return false;
        if (!words.empty())
            return Fail("'monitor' takes nothing; its settings follow on lines of their own");
        MonitorState monitor;
        // The index of the display that the monitor sits on, which is the last one opened.
        monitor.Display = static_cast<int>(world_.Displays.size()) - 1;
        // Records the index the monitor is about to take in World::Monitors; it is read before
        // push_back, so the current size is that index.
        CurrentDisplay().Monitors.push_back(static_cast<int>(world_.Monitors.size()));
        world_.Monitors.push_back(std::move(monitor));
        // Both maps describe only the monitor being read, so lines recorded for the previous one
        // must not carry over.
        valueLines_.clear();
        defaultLines_.clear();
        section_ = Section::Monitor;
        return true;
    }

    bool NotASetting(std::string_view key, std::string_view sectionName)
    {
        return Fail("'" + std::string(key) + "' is not a setting of a " + std::string(sectionName) +
                    " section");
    }

    bool DisplaySetting(std::string_view key, const std::vector<std::string_view>& words)
    {
        auto& display = CurrentDisplay();
        if (key == "flags")
        {
            if (words.size() != 1 || !ParseUnsigned(words[0], display.Flags))
                return Fail("'flags' needs one number");
            return true;
        }
        if (key == "mode")
        {
            if (words.size() == 1 && words[0] == "fails")
            {
                display.ModeFails = true;
                return true;
            }
            // The four numbers are written straight into the display as they parse, so a bad line
            // can leave some of them changed; the whole parse then fails anyway.
            if (words.size() != 4 || !ParseSigned(words[0], display.Width) ||
                !ParseSigned(words[1], display.Height) || !ParseSigned(words[2], display.X) ||
                !ParseSigned(words[3], display.Y))
                return Fail("'mode' needs width, height, left and top, or 'fails'");
            // A later valid mode line cancels an earlier 'fails'.
            display.ModeFails = false;
            return true;
        }
        if (key == "adapter")
        {
            if (words.size() != 1 || (words[0] != "absent" && words[0] != "present"))
                return Fail("'adapter' takes 'absent' or 'present'");
            display.HasAdapter = words[0] == "present";
            return true;
        }
        if (key == "display-monitor")
        {
            if (words.size() != 1 ||
                (words[0] != "absent" && words[0] != "present" && words[0] != "info-fails"))
                return Fail("'display-monitor' takes 'absent', 'present' or 'info-fails'");
            // 'info-fails' still counts as present and also sets InfoFails.
            display.HasDisplayMonitor = words[0] != "absent";
            display.InfoFails = words[0] == "info-fails";
            return true;
        }
        if (key == "fault")
            return FaultSetting(words, true, display.Faults);
        return NotASetting(key, "display");
    }

    bool DeviceSetting(std::string_view key, std::string_view rest,
                       const std::vector<std::string_view>& words)
    {
        auto& device = CurrentDevice();
        // Takes the whole remainder, so inner blanks survive. The || turns a decoding failure into
        // Fail's false; a repeated key overwrites the previous text.
        const auto text = [&](std::u16string& target) {
            return DecodeUtf8(rest, target) ||
                   Fail("the text of '" + std::string(key) + "' is not valid UTF-8");
        };
        if (key == "string")
            return text(device.String);
        if (key == "id")
            return text(device.Id);
        if (key == "friendly")
            return text(device.FriendlyName);
        if (key == "target-path")
        {
            // HasTargetPath is set before decoding; a decoding failure ends the parse, so the flag
            // never outlives a bad line.
            device.HasTargetPath = true;
            return text(device.TargetPath);
        }
        if (key == "flags")
        {
            if (words.size() != 1 || !ParseUnsigned(words[0], device.Flags))
                return Fail("'flags' needs one number");
            return true;
        }
        if (key == "path")
        {
            static const std::map<std::string_view, PathKind> Kinds = {
                {"present", PathKind::Present},
                {"absent", PathKind::Absent},
                {"source-fails", PathKind::SourceFails},
                {"target-fails", PathKind::TargetFails},
            };
            // Any word count other than one falls to end() and gets the usage message.
            const auto found = words.size() == 1 ? Kinds.find(words[0]) : Kinds.end();
            if (found == Kinds.end())
                return Fail("'path' takes 'present', 'absent', 'source-fails' or 'target-fails'");
            device.Path = found->second;
            return true;
        }
        return NotASetting(key, "device");
    }

    bool MonitorSetting(std::string_view key, std::string_view rest,
                        const std::vector<std::string_view>& words)
    {
        auto& monitor = CurrentMonitor();
        if (key == "description")
            return DecodeUtf8(rest, monitor.Description) ||
                   Fail("the text of 'description' is not valid UTF-8");
        if (key == "brightness" || key == "contrast")
        {
            const bool brightness = key == "brightness";
            // The three numbers are not checked against each other here, because a quirk line
            // further down may allow them; the line is recorded so that CloseMonitor can report
            // it.
            Dword& min = brightness ? monitor.MinBrightness : monitor.MinContrast;
            Dword& max = brightness ? monitor.MaxBrightness : monitor.MaxContrast;
            Dword& current = brightness ? monitor.Current.Brightness : monitor.Current.Contrast;
            if (words.size() != 3 || !ParseUnsigned(words[0], min) ||
                !ParseUnsigned(words[1], current) || !ParseUnsigned(words[2], max))
                return Fail("'" + std::string(key) + "' needs minimum, current and maximum");
            valueLines_[std::string(key)] = line_;
            return true;
        }
        if (key == "red" || key == "green" || key == "blue")
        {
            Dword& max = key == "red"     ? monitor.MaxRed
                         : key == "green" ? monitor.MaxGreen
                                          : monitor.MaxBlue;
            // RangeOf is used only for its member pointer here, choosing Current.Red, Green or
            // Blue to match the key.
            Dword& current = monitor.Current.*RangeOf(monitor, key).Field;
            if (words.size() != 2 || !ParseUnsigned(words[0], current) ||
                !ParseUnsigned(words[1], max))
                return Fail("'" + std::string(key) + "' needs current and maximum");
            valueLines_[std::string(key)] = line_;
            return true;
        }
        if (key == "volume")
        {
            if (words.size() == 1 && words[0] == "unsupported")
            {
                // The volume's line record stays, but CloseMonitor skips volume while it is
                // unsupported; a later valid volume line turns support back on.
                monitor.VolumeSupported = false;
                return true;
            }
            if (words.size() != 2 || !ParseUnsigned(words[0], monitor.Current.Volume) ||
                !ParseUnsigned(words[1], monitor.MaxVolume))
                return Fail("'volume' needs current and maximum, or 'unsupported'");
            monitor.VolumeSupported = true;
            valueLines_["volume"] = line_;
            return true;
        }
        // With the wrong number of words an empty view is passed, which ParseUnsigned refuses, so
        // the preset message is given.
        if (key == "preset")
            return ParsePreset(words.size() == 1 ? words[0] : std::string_view(),
                               monitor.Current.Preset);
        if (key == "input")
        {
            // The input code has no range, here or when the monitor closes.
            if (words.size() != 1 || !ParseUnsigned(words[0], monitor.Current.Input))
                return Fail("'input' needs the input's code");
            return true;
        }
        if (key == "default")
            return DefaultSetting(words);
        if (key == "quirk")
        {
            if (words.size() != 1)
                return Fail("'quirk' takes one name");
            // Quirks are flags, so naming one twice changes nothing.
            if (words[0] == "zero-maximum")
                monitor.ZeroMaximum = true;
            else if (words[0] == "above-maximum")
                monitor.AboveMaximum = true;
            else if (words[0] == "input-high-byte")
                monitor.InputInHighByte = true;
            else if (words[0] == "ignores-volume")
                monitor.IgnoresVolume = true;
            else
                return Fail("unknown quirk '" + std::string(words[0]) +
                            "'; known: zero-maximum, above-maximum, input-high-byte, "
                            "ignores-volume");
            return true;
        }
        if (key == "never-answers")
        {
            if (!words.empty())
                return Fail("'never-answers' takes nothing");
            monitor.NeverAnswers = true;
            return true;
        }
        if (key == "fault")
            return FaultSetting(words, false, monitor.Faults);
        return NotASetting(key, "monitor");
    }

    bool ParsePreset(std::string_view word, ColorTemperatureCode& preset)
    {
        std::uint32_t code = 0;
        // Codes 0 to 8 are accepted, decimal or hex.
        if (!ParseUnsigned(word, code) || code > 8)
            return Fail("a preset is a colour temperature code from 0 to 8");
        preset = static_cast<ColorTemperatureCode>(code);
        return true;
    }

    bool DefaultSetting(const std::vector<std::string_view>& words)
    {
        auto& defaults = CurrentMonitor().Defaults;
        if (words.size() != 2)
            return Fail("'default' needs a feature and its value");
        const auto feature = words[0];
        bool parsed = false;
        if (feature == "preset")
        {
            // ParsePreset has already written the error, so the failure is passed on as it stands.
            if (!ParsePreset(words[1], defaults.Preset))
                return false;
            parsed = true;
        }
        else if (feature == "input")
            parsed = ParseUnsigned(words[1], defaults.Input);
        else if (feature == "brightness" || feature == "contrast" || feature == "red" ||
                 feature == "green" || feature == "blue" || feature == "volume")
            parsed = ParseUnsigned(words[1], defaults.*RangeOf(CurrentMonitor(), feature).Field);
        else
            return Fail("unknown feature '" + std::string(feature) +
                        "'; known: brightness, contrast, preset, red, green, blue, volume, input");
        if (!parsed)
            return Fail("'" + std::string(words[1]) + "' is not a number");
        // Also marks the feature as given, so CloseMonitor neither fills it from Current nor skips
        // its range check.
        defaultLines_[std::string(feature)] = line_;
        return true;
    }

    bool FaultSetting(const std::vector<std::string_view>& words, bool displaySection,
                      std::vector<FaultRule>& faults)
    {
        if (words.empty() || !IsFunctionName(words[0]))
            return Fail("'fault' needs the name of a dxva2 function");
        FaultRule rule;
        rule.Function = std::string(words[0]);
        // Display-level functions must appear in a display section and all others in a monitor
        // section; displaySection tells which one the call comes from.
        if (IsDisplayFunction(rule.Function) != displaySection)
            return Fail("faults of " + rule.Function + " belong in a " +
                        (displaySection ? "monitor" : "display") + " section");
        std::size_t next = 1;
        std::uint32_t code = 0;
        // A numeric second word is read as a VCP code, e.g. "fault SetVCPFeature 0x10 every 3"
        // gives VcpCode 16, EveryNth and Every 3; a non-numeric word is taken as the mode instead.
        if (next < words.size() && ParseUnsigned(words[next], code))
        {
            if (!IsVcpFunction(rule.Function))
                return Fail("only the VCP functions take a VCP code");
            if (code > 0xFF)
                return Fail("a VCP code is a byte");
            rule.VcpCode = static_cast<int>(code);
            ++next;
        }
        // With no word left, the mode is empty and matches none of the three forms below.
        const auto mode = next < words.size() ? words[next] : std::string_view();
        std::uint32_t every = 0;
        if (mode == "always" && next + 1 == words.size())
            rule.Kind = FaultKind::Always;
        else if (mode == "once" && next + 1 == words.size())
            rule.Kind = FaultKind::Once;
        else if (mode == "every" && next + 2 == words.size() &&
                 ParseUnsigned(words[next + 1], every) && every >= 1 && every <= 1000000)
        {
            rule.Kind = FaultKind::EveryNth;
            rule.Every = static_cast<int>(every);
        }
        else
            return Fail("a fault is 'always', 'once' or 'every <n>' with n from 1");
        faults.push_back(std::move(rule));
        return true;
    }

    // Checks the values of the monitor just finished, now that its quirks are known, and fills
    // the defaults and stored values it did not give.
    bool CloseMonitor()
    {
        // Returns true with no monitor open, so every opener and Run can call it without checking
        // first.
        if (section_ != Section::Monitor)
            return true;
        section_ = Section::Display;
        auto& monitor = CurrentMonitor();
        // Only features given by a line are checked. The map visits them alphabetically, and the
        // first failure is reported at that feature's own line.
        for (const auto& [feature, line] : valueLines_)
        {
            const auto range = RangeOf(monitor, feature);
            if (feature == "volume" && !monitor.VolumeSupported)
                continue;
            // E.g. "brightness 50 60 40" fails here with "brightness minimum 50 is above its
            // maximum 40" before the current value is looked at; colour channels and volume have a
            // minimum of 0 and cannot fail this.
            if (range.Min > range.Max)
                return FailAt(line, feature + " minimum " + std::to_string(range.Min) +
                                        " is above its maximum " + std::to_string(range.Max));
            // E.g. "brightness 0 0 0" is refused unless the monitor has the zero-maximum quirk.
            if (range.Max == 0 && !monitor.ZeroMaximum)
                return FailAt(line, feature + " maximum is 0 (allowed with 'quirk zero-maximum')");
            if (!CheckValue(monitor.Current.*range.Field, range, feature, line))
                return false;
        }
        // Generic over the member type, because Preset is a ColorTemperatureCode while the others
        // are Dword; a feature with no default line takes its current value as its default.
        const auto keep = [&]<typename T>(const char* feature, T MonitorValues::*field) {
            if (!defaultLines_.contains(feature))
                monitor.Defaults.*field = monitor.Current.*field;
        };
        keep("brightness", &MonitorValues::Brightness);
        keep("contrast", &MonitorValues::Contrast);
        keep("preset", &MonitorValues::Preset);
        keep("red", &MonitorValues::Red);
        keep("green", &MonitorValues::Green);
        keep("blue", &MonitorValues::Blue);
        keep("volume", &MonitorValues::Volume);
        keep("input", &MonitorValues::Input);
        // Only defaults given explicitly are range-checked. Preset is already limited to 0..8 by
        // ParsePreset, input has no range, and volume is skipped while unsupported.
        for (const auto& [feature, line] : defaultLines_)
        {
            if (feature == "preset" || feature == "input" ||
                (feature == "volume" && !monitor.VolumeSupported))
                continue;
            const auto range = RangeOf(monitor, feature);
            if (!CheckValue(monitor.Defaults.*range.Field, range, "default " + feature, line))
                return false;
        }
        // The stored values begin equal to the checked current values.
        monitor.Stored = monitor.Current;
        return true;
    }

    // A value below the minimum is always refused; one above the maximum only without the
    // above-maximum quirk, e.g. contrast 120 with maximum 100. It uses CurrentMonitor because it
    // is only called from CloseMonitor.
    bool CheckValue(Dword value, const FeatureRange& range, const std::string& what, int line)
    {
        if (value < range.Min)
            return FailAt(line, what + " " + std::to_string(value) + " is below its minimum " +
                                    std::to_string(range.Min));
        if (value > range.Max && !CurrentMonitor().AboveMaximum)
            return FailAt(line, what + " " + std::to_string(value) + " is above its maximum " +
                                    std::to_string(range.Max) +
                                    " (allowed with 'quirk above-maximum')");
        return true;
    }

    // A display without device lines gets one active device per physical monitor; a device
    // without an id gets a unique interface path.
    void FillDevices()
    {
        // E.g. \\.\DISPLAY1 with two monitors and no device lines gets \\.\DISPLAY1\Monitor0 and
        // \\.\DISPLAY1\Monitor1.
        for (std::size_t d = 0; d < world_.Displays.size(); ++d)
        {
            auto& display = world_.Displays[d];
            if (display.Devices.empty())
                for (std::size_t k = 0; k < display.Monitors.size(); ++k)
                {
                    const auto index = std::to_string(k);
                    DeviceSpec device;
                    device.Name =
                        display.Name + u"\\Monitor" + std::u16string(index.begin(), index.end());
                    display.Devices.push_back(std::move(device));
                }
            for (std::size_t k = 0; k < display.Devices.size(); ++k)
            {
                auto& device = display.Devices[k];
                // An id given in the text is kept, but one whose text was all blanks was trimmed
                // to empty and is replaced here.
                if (!device.Id.empty())
                    continue;
                // The display number is 1-based and the device number 0-based, so the first device
                // of the second display gets SIMD2M0; the M between the numbers keeps pairs such
                // as 1,12 and 11,2 from producing the same text.
                const auto unique = "SIMD" + std::to_string(d + 1) + "M" + std::to_string(k);
                device.Id = u"\\\\?\\DISPLAY#" + std::u16string(unique.begin(), unique.end()) +
                            u"#1&0000#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
            }
        }
    }

    std::string_view fileName_;
    World& world_;
    // Zero before the first line; Run increments it before handling each line.
    int line_ = 0;
    std::string error_;
    // Decides which setting keys Setting accepts.
    Section section_ = Section::Top;
    std::map<std::string, int> valueLines_;   // feature -> line of its value, this monitor
    std::map<std::string, int> defaultLines_; // feature -> line of its default, this monitor
};

} // namespace

// The World is reset before parsing, so nothing from an earlier scenario survives, and reset again
// on failure, so a refused text leaves no partial sections; error is written only when parsing
// fails.
bool ParseScenario(std::string_view text, std::string_view fileName, World& world,
                   std::string& error)
{
    world = World{};
    Parser parser(fileName, world);
    if (parser.Run(text, error))
        return true;
    world = World{};
    return false;
}

} // namespace kelvora::simulator::detail
