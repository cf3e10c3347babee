// Resident soak: one kelvora.exe in the notification area for many events, each through the path
// a user or Windows takes, over monitors that fail reads and writes at random, answer with a small
// delay, and come and go. After every event the program must answer and the event's effect must
// hold; at the end every monitor handle is accounted for and the working set has not grown.
// The events come from one printed seed: KELVORA_SOAK_SEED replays a run, KELVORA_SOAK_EVENTS
// sets its length. The last line printed is the summary that scripts/soak.sh passes on.

#include "real_input.h"
#include "running_instance.h"

#include "model/value_scaling.h"
#include "profiles/profile_file.h"

#include <commctrl.h>
#include <dbt.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace kelvora::e2e
{
namespace
{

namespace fs = std::filesystem;

constexpr int DefaultEvents = 200;
// Every event, a factory reset included, ends well within this under the soak's latency; a
// program that does not answer a message within it counts as hung.
constexpr DWORD PingMilliseconds = 20000;
constexpr std::chrono::milliseconds EffectTimeout = 20s;
constexpr std::size_t WorkingSetGrowthLimit = 1024 * 1024;

const wchar_t ResetTitle[] = L"Reset monitor settings?";

// The device ranges of three_monitors.txt, for the percentages the panel must show.
struct Range
{
    std::int64_t Min, Max;
};
constexpr Range BrightnessRanges[ScenarioMonitors] = {{0, 200}, {0, 100}, {10, 110}};
constexpr Range ContrastRanges[ScenarioMonitors] = {{0, 100}, {0, 100}, {0, 200}};

enum class Connection
{
    Present,
    Absent,
    Silent,
};

const char* ConnectionWord(Connection connection)
{
    switch (connection)
    {
    case Connection::Present:
        return "present";
    case Connection::Absent:
        return "absent";
    case Connection::Silent:
        return "silent";
    }
    return "";
}

std::uint32_t SoakSeed()
{
    const std::string text = EnvironmentValue("KELVORA_SOAK_SEED");
    return text.empty() ? std::random_device{}() : static_cast<std::uint32_t>(std::stoul(text));
}

int SoakEvents()
{
    const std::string text = EnvironmentValue("KELVORA_SOAK_EVENTS");
    return text.empty() ? DefaultEvents : std::stoi(text);
}

// three_monitors.txt with a small delay per call and, on each monitor, one or two rules that fail
// every n-th read or write.
std::string FaultyScenario(const std::string& base, std::mt19937& random)
{
    static constexpr const char* Functions[] = {
        "GetMonitorBrightness",       "GetMonitorContrast",
        "GetMonitorColorTemperature", "GetVCPFeatureAndVCPFeatureReply",
        "SetMonitorBrightness",       "SetMonitorContrast",
        "SetMonitorColorTemperature", "SetVCPFeature",
    };
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::ostringstream out;
    out << "latency read " << pick(0, 2) << "\nlatency write " << pick(0, 2) << "\nlatency save "
        << pick(0, 3) << "\nlatency restore " << pick(0, 5) << "\n";
    std::istringstream lines(base);
    for (std::string line; std::getline(lines, line);)
    {
        out << line << "\n";
        if (line.find_first_not_of(' ') != std::string::npos &&
            line.substr(line.find_first_not_of(' ')) == "monitor")
            for (int rules = pick(1, 2); rules > 0; --rules)
                out << "    fault " << Functions[pick(0, std::size(Functions) - 1)] << " every "
                    << pick(4, 9) << "\n";
    }
    return out.str();
}

// The simulator's log, read on from where the last reading stopped: the soak's log grows to
// many megabytes.
class LogReader
{
  public:
    explicit LogReader(fs::path path) : path_(std::move(path)) {}

    // Every line so far; a line still being written waits for the next reading.
    const std::vector<std::string>& Lines()
    {
        std::ifstream file(path_, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(offset_));
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        {
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(std::move(line));
        }
        offset_ += start;
        return lines_;
    }

  private:
    fs::path path_;
    std::size_t offset_ = 0;
    std::vector<std::string> lines_;
};

std::string MonitorList(const std::set<int>& monitors)
{
    std::string list;
    for (const int m : monitors)
        list += " " + std::to_string(m);
    return list.empty() ? std::string(" none") : list;
}

std::vector<Call> CallsFrom(const std::vector<std::string>& lines, std::size_t from)
{
    std::vector<Call> calls;
    for (std::size_t i = from; i < lines.size(); ++i)
        if (auto call = ParseCall(lines[i]))
            calls.push_back(std::move(*call));
    return calls;
}

// The monitors that calls of one function (and VCP code) went to, and whether the last of them
// on each monitor succeeded.
std::map<int, Call> WritesByMonitor(const std::vector<Call>& calls, const std::string& function,
                                    int vcpCode = -1)
{
    std::map<int, Call> writes;
    for (const auto& call : calls)
        if (call.Function == function &&
            (vcpCode < 0 || (!call.Arguments.empty() && call.Arguments[0] == vcpCode)))
            writes[call.Monitor] = call;
    return writes;
}

class ResidentSoak
{
  public:
    ResidentSoak(std::uint32_t seed, int events) : seed_(seed), events_(events), random_(seed) {}

    int Run();
    std::int64_t Growth() const { return growth_; }

  private:
    enum class Kind
    {
        TrayClick,
        HotKey,
        Slider,
        Preset,
        Input,
        Reset,
        Save,
        LoadProfile,
        Deactivate,
        DeviceChange,
    };

    // The end of the first tenth; a short run measures from its hundredth event instead, since
    // the first hundred or so still meet code and Wine paths for the first time (measured: the
    // working set settles there and then moves within a few hundred KiB).
    int Baseline() const { return std::min(events_, std::max(events_ / 10, 100)); }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    void Fail(const std::string& text)
    {
        ++failures_;
        std::cout << "event " << event_ << " (" << what_ << "): " << text << std::endl;
        if (verbose_ && log_)
        {
            const auto& lines = log_->Lines();
            for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
                std::cout << "    " << lines[i] << "\n";
        }
    }
    bool Check(bool condition, const std::string& text)
    {
        if (!condition)
            Fail(text);
        return condition;
    }

    const PanelDriver& Panel() const { return instance_->Panel; }
    DWORD ProcessId() const { return instance_->Process.Id(); }
    bool Answers() const
    {
        return SendAndWait(Panel().Window(), WM_NULL, 0, 0, PingMilliseconds) != -1;
    }
    std::size_t Mark() { return log_->Lines().size(); }
    std::vector<Call> Since(std::size_t mark) { return CallsFrom(log_->Lines(), mark); }
    std::vector<int> Discovered() const
    {
        std::vector<int> monitors;
        for (int m = 0; m < ScenarioMonitors; ++m)
            if (connections_[m] != Connection::Absent)
                monitors.push_back(m);
        return monitors;
    }

    bool ShowPanel();
    void HoldCtrl(std::optional<HeldKey>& control);
    bool FocusControl(int control);
    bool KeyHandled();
    void WriteConnections();
    void ChangeDevices();
    void ApplyEvent(Kind kind);
    void TrayClick();
    void HotKey();
    void Slider();
    void Selector(int selector);
    void Reset();
    void Save();
    void LoadProfile();
    void Deactivate();
    void DeviceChange();
    void CheckWrites(std::size_t mark, const std::string& function, int vcpCode,
                     std::set<int> expected, std::int64_t DeviceValues::*field);
    void CheckShownValues(std::size_t mark);
    void CheckStorage();
    bool HoldsConnected(const MonitorControlsList& saved) const;
    bool WaitForRefresh(std::size_t mark);
    std::size_t WorkingSet() const;
    void CheckHandles();

    std::uint32_t seed_;
    int events_;
    std::mt19937 random_;
    bool verbose_ = !EnvironmentValue("KELVORA_SOAK_VERBOSE").empty();
    int failures_ = 0;
    std::int64_t growth_ = 0;
    int event_ = 0;
    std::string what_ = "start";
    std::unique_ptr<RunningInstance> instance_;
    std::optional<LogReader> log_;
    fs::path connectionsFile_;
    std::array<Connection, ScenarioMonitors> connections_{};
    bool visible_ = false;
    std::chrono::steady_clock::time_point lastTrayPress_{};
    int shownMonitor_ = 0;
    bool volumeKnown_ = true; // the shown monitor's record holds a volume
    // A profile chosen from the menu replaced the records, and no rediscovery has rebuilt them.
    bool profileChosen_ = false;
    std::vector<MonitorDevice> devices_ = MonitorDevices();
    std::set<std::wstring> profiles_;
    HelperWindow other_;
};

// Wine's GetAsyncKeyState answers from the key state it last fetched for the thread when that is
// less than 50 ms old, and the panel's thread fetches it as it takes the focus and as a handler
// asks for Ctrl: a Ctrl pressed within that time after the last event would go unseen, which no
// user could press so fast. The wait is for Wine's cache to lapse, not for the program.
void ResidentSoak::HoldCtrl(std::optional<HeldKey>& control)
{
    Answers();
    const auto settled = std::chrono::steady_clock::now();
    WaitUntil([&] { return std::chrono::steady_clock::now() - settled > 60ms; });
    control.emplace(VK_CONTROL);
}

bool ResidentSoak::ShowPanel()
{
    visible_ = true;
    if (Panel().Visible() && Panel().Foreground())
        return true;
    const auto mark = Mark();
    PressKeys({VK_LWIN, VK_F3});
    const bool shown =
        WaitUntil([&] { return Panel().Visible() && Panel().Foreground(); }, EffectTimeout);
    // Taking the X input focus makes Wine align the key state with the X server's, where no key
    // the driver sends is down: a Ctrl pressed before the panel's thread has seen that focus
    // change would be released again. Each answered message is a pass of its wait, which reads
    // the X events first.
    Answers();
    Answers();
    if (shown)
        CheckShownValues(mark);
    return Check(shown, "Win+F3 did not bring the panel to the foreground");
}

// Tab moves the focus among the panel's tab stops, as a keyboard user does.
bool ResidentSoak::FocusControl(int control)
{
    for (int presses = 0; presses < 30; ++presses)
    {
        if (Panel().Focus() == Panel().Control(control))
            return true;
        const HWND before = Panel().Focus();
        PressKey(VK_TAB);
        WaitUntil([&] { return Panel().Focus() != before; }, 2s);
    }
    return Check(false, "Tab never reached control " + std::to_string(control));
}

// Keys are handled in the order they came: once a Tab pressed after a key has moved the focus,
// the key's handler has run, writes and Ctrl included.
bool ResidentSoak::KeyHandled()
{
    const HWND before = Panel().Focus();
    PressKey(VK_TAB);
    return WaitUntil([&] { return Panel().Focus() != before; }, EffectTimeout);
}

void ResidentSoak::WriteConnections()
{
    std::string text;
    for (int m = 0; m < ScenarioMonitors; ++m)
        text += std::to_string(m) + " " + ConnectionWord(connections_[m]) + "\n";
    WriteFile(connectionsFile_, text);
}

// A monitor vanishes, comes back or stops answering; one at least stays connected.
void ResidentSoak::ChangeDevices()
{
    const int monitor = Pick(0, ScenarioMonitors - 1);
    Connection next = static_cast<Connection>(Pick(0, 2));
    if (next == connections_[monitor])
        next = Connection::Present;
    const auto before = connections_;
    connections_[monitor] = next;
    if (Discovered().empty())
        connections_ = before;
    WriteConnections();
    what_ += std::string(", monitor ") + std::to_string(monitor) + " " +
             ConnectionWord(connections_[monitor]);
}

// A press on the icon shows the hidden panel. A press while it is shown, and a double-click's
// second press, may give the foreground to the notification area, as a click on the taskbar
// does, and the panel then hides; under Wine that comes before or after the press's own message
// to the program, as the two threads run (seeds 1777179418, 2744772049, 2058105344). So the soak
// presses only the hidden panel's icon, once, and leaves the rest to the end-to-end tests; a
// shown panel is first closed as another program closes it.
void ResidentSoak::TrayClick()
{
    const bool right = Chance(50);
    what_ = right ? "tray right click" : "tray left click";
    if (Panel().Visible())
    {
        Panel().SendClose();
        if (!Check(WaitUntil([&] { return !Panel().Visible(); }, EffectTimeout) && Answers(),
                   "a close request did not hide the panel"))
            return;
    }
    // Two presses within the double-click time are a double-click, which the program ignores;
    // two events are two users' clicks, not one. The margin covers the difference between this
    // clock and the one that stamps the input.
    const auto apart = std::chrono::milliseconds(::GetDoubleClickTime()) + 100ms;
    WaitUntil([&] { return std::chrono::steady_clock::now() - lastTrayPress_ > apart; });
    const auto mark = Mark();
    const bool pressed = ClickTrayIcon(right ? MouseButton::Right : MouseButton::Left);
    lastTrayPress_ = std::chrono::steady_clock::now();
    if (!Check(pressed, "no single tray icon to press"))
        return;
    visible_ = true;
    if (Check(WaitUntil([&] { return Panel().Visible(); }, EffectTimeout),
              "a press on the tray icon did not show the panel"))
    {
        Check(Panel().Topmost(), "the panel is not topmost");
        // A refresh within ten seconds of the last one of the same monitor is skipped.
        if (WaitForRefresh(mark))
            CheckShownValues(mark);
    }
}

void ResidentSoak::HotKey()
{
    what_ = "Win+F3";
    const auto mark = Mark();
    PressKeys({VK_LWIN, VK_F3});
    visible_ = true;
    if (Check(WaitUntil([&] { return Panel().Visible() && WaitForRefresh(mark); }, EffectTimeout),
              "Win+F3 did not show the panel after reading the monitor"))
        CheckShownValues(mark);
}

void ResidentSoak::Slider()
{
    struct SliderSpec
    {
        int Control;
        const char* Name;
        const char* Function;
        int VcpCode;
        std::int64_t DeviceValues::*Field;
    };
    static constexpr SliderSpec Sliders[] = {
        {BrightnessSlider, "brightness", "SetMonitorBrightness", -1, &DeviceValues::Brightness},
        {ContrastSlider, "contrast", "SetMonitorContrast", -1, &DeviceValues::Contrast},
        {VolumeSlider, "volume", "SetVCPFeature", 0x62, &DeviceValues::Volume},
        {RedSlider, "red", "SetVCPFeature", 0x16, &DeviceValues::Red},
    };
    static constexpr WORD Keys[] = {VK_RIGHT, VK_LEFT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};
    static constexpr const char* KeyNames[] = {"Right",    "Left", "PageUp",
                                               "PageDown", "Home", "End"};
    what_ = "a key on a slider";
    if (!ShowPanel())
        return;
    // The gain sliders take the focus only while Custom enables them, as the panel shows it once
    // shown: showing it reads the monitor, and a reset may have taken Custom away (seed
    // 2923118508, event 375).
    const bool custom = Panel().Enabled(RedSlider);
    const SliderSpec& slider = Sliders[Pick(0, custom ? 3 : 2)];
    const int key = Pick(0, 5);
    const bool ctrl = Chance(30);
    what_ = std::string(ctrl ? "Ctrl+" : "") + KeyNames[key] + " on the " + slider.Name + " slider";
    if (!FocusControl(slider.Control))
        return;
    const bool shownVolumeKnown = volumeKnown_;
    const auto mark = Mark();
    {
        std::optional<HeldKey> control;
        if (ctrl)
            HoldCtrl(control);
        PressKey(Keys[key]);
        // Ctrl is read as the handler runs: held until it has run.
        Check(KeyHandled(), "the key was not handled");
    }
    Check(Answers(), "no answer after the key");
    std::set<int> targets;
    if (ctrl)
        for (const int m : Discovered())
            targets.insert(m);
    else
        targets.insert(shownMonitor_);
    if (ctrl && slider.Control == VolumeSlider)
    {
        // Ctrl gives no volume to a monitor whose volume could not be read when last asked:
        // which those are depends on the faults; the shown one is known.
        std::set<int> written;
        for (const auto& [monitor, call] :
             WritesByMonitor(Since(mark), slider.Function, slider.VcpCode))
            written.insert(monitor);
        if (shownVolumeKnown && !written.contains(shownMonitor_))
            Fail("the monitor shown got no volume");
        if (std::ranges::includes(targets, written))
            targets = written;
    }
    // The record takes the value, written or not, and a Ctrl move then writes it too.
    if (slider.Control == VolumeSlider && !ctrl)
        volumeKnown_ = true;
    CheckWrites(mark, slider.Function, slider.VcpCode, targets, slider.Field);
}

// An arrow key on a focused drop-down list changes its selection, always to another item.
void ResidentSoak::Selector(int selector)
{
    const bool preset = selector == TemperatureSelector;
    const bool ctrl = preset && Chance(30);
    if (!ShowPanel() || !FocusControl(selector))
        return;
    const int count = Panel().ItemCount(selector);
    const int selected = Panel().SelectedIndex(selector);
    const bool up = selected == count - 1 || (selected > 0 && Chance(50));
    what_ = std::string(ctrl ? "Ctrl+" : "") + (up ? "Up" : "Down") + " on the " +
            (preset ? "preset" : "input") + " selector";
    const auto mark = Mark();
    const char* function = preset ? "SetMonitorColorTemperature" : "SetVCPFeature";
    const int vcp = preset ? -1 : 0x60;
    {
        std::optional<HeldKey> control;
        if (ctrl)
            HoldCtrl(control);
        PressKey(up ? VK_UP : VK_DOWN);
        Check(KeyHandled(), "the key was not handled");
    }
    Check(Answers(), "no answer after the key");
    const int now = Panel().SelectedIndex(selector);
    if (now == 0 && preset)
        what_ += " (Custom)";
    std::set<int> targets;
    if (ctrl)
        for (const int m : Discovered())
            targets.insert(m);
    else
        targets.insert(shownMonitor_);
    CheckWrites(mark, function, vcp, targets,
                preset ? &DeviceValues::Preset : &DeviceValues::Input);
    const LRESULT data =
        SendAndWait(Panel().Control(selector), CB_GETITEMDATA, static_cast<WPARAM>(now), 0);
    for (const auto& [monitor, call] : WritesByMonitor(Since(mark), function, vcp))
        Check(call.Arguments.back() == (preset ? now : data),
              "monitor " + std::to_string(monitor) + " was sent " +
                  std::to_string(call.Arguments.back()) + " for the item chosen");
}

void ResidentSoak::Reset()
{
    // Without Ctrl: under Wine a Ctrl that another process injects and holds across the box's
    // closing is at times not seen by the handler (measured with seed 3; Wine aligns its key
    // state with the X server's as the focus moves, and X never saw that key). The unit tests
    // cover Ctrl with Yes.
    const bool yes = Chance(50);
    const bool change = Chance(25);
    what_ = std::string("reset answered ") + (yes ? "Yes" : "No");
    if (!ShowPanel() || !FocusControl(ResetButton))
        return;
    PressKey(VK_SPACE);
    HWND box = nullptr;
    if (!Check(
            WaitUntil([&] { return (box = FindProcessWindow(ProcessId(), ResetTitle)) != nullptr; },
                      EffectTimeout),
            "no reset box"))
        return;
    if (change)
        DeviceChange();
    HWND button = nullptr;
    for (HWND child = ::FindWindowExW(box, nullptr, L"Button", nullptr); child;
         child = ::FindWindowExW(box, child, L"Button", nullptr))
    {
        std::wstring label = WindowText(child);
        std::erase(label, L'&');
        if (label == (yes ? L"Yes" : L"No"))
            button = child;
    }
    if (!Check(button != nullptr, "the reset box has no such button"))
        return;
    const auto mark = Mark();
    ClickAt(CentreOf(button));
    Check(WaitUntil([&] { return !::IsWindow(box); }, EffectTimeout), "the reset box stayed open");
    if (yes)
        WaitUntil([&] { return WaitForRefresh(mark); }, EffectTimeout);
    Check(Answers(), "no answer after the reset box");
    std::set<int> targets;
    if (yes)
        targets.insert(shownMonitor_);
    std::set<int> reset;
    for (const auto& call : Since(mark))
        if (call.Function == "RestoreMonitorFactoryDefaults")
            reset.insert(call.Monitor);
    Check(reset == targets, "the reset reached monitors" + MonitorList(reset) + " where meant for" +
                                MonitorList(targets));
    if (yes)
        CheckShownValues(mark);
    // The box took the foreground from the panel, which hid.
    visible_ = false;
}

void ResidentSoak::Save()
{
    static const std::wstring Names[] = {L"soak a", L"soak-b", L"Abend", L"c\u00e9"};
    static const std::wstring Unfit[] = {L"bad<name", L"what?", L"a|b", L"star*", L"co:lon"};
    const bool fit = Chance(80);
    const std::wstring name = fit ? Names[Pick(0, static_cast<int>(std::size(Names)) - 1)]
                                  : Unfit[Pick(0, static_cast<int>(std::size(Unfit)) - 1)];
    const bool change = Chance(25);
    what_ = "Save... as \"" + Narrow(name) + "\"" + (profiles_.contains(name) ? " (exists)" : "");
    const auto before = ReadFile(UserStorage() / (name + L".kvpf"));
    Panel().ChooseMenuItem(MenuSave);
    HWND dialog = nullptr;
    if (!Check(
            WaitUntil([&] { return (dialog = FindProcessWindow(ProcessId(), L"Name")) != nullptr; },
                      EffectTimeout),
            "no name prompt"))
        return;
    if (change)
        DeviceChange();
    HWND edit = FindChild(dialog, L"Edit");
    if (!Check(WaitUntil([&] { return edit && Panel().Focus() == edit; }, EffectTimeout),
               "the name field has no focus"))
        return;
    TypeText(name);
    if (!Check(WaitUntil([&] { return WindowText(edit) == name; }, EffectTimeout),
               "the typed name did not arrive"))
        return;
    PressKey(VK_RETURN);
    Check(WaitUntil([&] { return !::IsWindow(dialog); }, EffectTimeout), "the prompt stayed open");
    Check(Answers(), "no answer after the prompt");
    visible_ = false;
    const fs::path path = UserStorage() / (name + L".kvpf");
    // A save that no monitor answered keeps an existing profile rather than overwrite it.
    const auto discovered = Discovered();
    const bool noneAnswers = std::ranges::all_of(
        discovered, [&](int m) { return connections_[m] == Connection::Silent; });
    if (fit && before && noneAnswers && ReadFile(path) == before)
        return;
    if (fit)
    {
        if (Check(fs::exists(path), "nothing was saved"))
        {
            profiles_.insert(name);
            MonitorControlsList list;
            Check(kelvora::LoadProfile(list, path.u16string()) && HoldsConnected(list),
                  "the saved profile does not hold the connected monitors");
        }
    }
    else
        Check(!fs::exists(path) && !before, "a file with an unfit name appeared");
}

// A save writes the records the program holds: after a rediscovery, those of the connected
// monitors in their order. A profile chosen from the menu leaves its records of monitors that are
// not connected behind those of the connected ones, and lacks those it never knew.
bool ResidentSoak::HoldsConnected(const MonitorControlsList& saved) const
{
    const auto device = [&](int monitor) {
        const std::wstring& name = devices_.at(static_cast<std::size_t>(monitor)).Device;
        return std::u16string(name.begin(), name.end());
    };
    const auto discovered = Discovered();
    std::vector<std::u16string> connected;
    for (const int m : discovered)
        connected.push_back(device(m));
    std::vector<std::u16string> names;
    for (const auto& record : saved)
        names.push_back(record.Device);
    if (!profileChosen_)
        return names == connected;
    if (names.size() > static_cast<std::size_t>(ScenarioMonitors) ||
        std::set(names.begin(), names.end()).size() != names.size())
        return false;
    bool others = false;
    for (const auto& name : names)
    {
        const bool isConnected = std::ranges::find(connected, name) != connected.end();
        bool known = false;
        for (int m = 0; m < ScenarioMonitors; ++m)
            known = known || device(m) == name;
        if (!known || (isConnected && others))
            return false;
        others = others || !isConnected;
    }
    return true;
}

void ResidentSoak::LoadProfile()
{
    const int count = static_cast<int>(profiles_.size());
    if (count == 0)
        return HotKey();
    const int item = Pick(0, count - 1);
    what_ = "File menu profile item " + std::to_string(item);
    const auto mark = Mark();
    Panel().ChooseMenuItem(FirstProfileItem + static_cast<WPARAM>(item));
    profileChosen_ = true;
    if (!Check(WaitUntil([&] { return WaitForRefresh(mark); }, EffectTimeout),
               "the profile was not applied and read back"))
        return;
    Check(Answers(), "no answer after the profile");
    const auto discovered = Discovered();
    for (const auto& call : Since(mark))
        if (call.Function.starts_with("Set"))
            Check(std::ranges::find(discovered, call.Monitor) != discovered.end(),
                  "a profile write went to monitor " + std::to_string(call.Monitor));
    CheckShownValues(mark);
}

void ResidentSoak::Deactivate()
{
    what_ = "another window activated";
    if (!ShowPanel())
        return;
    other_.Activate();
    visible_ = false;
    Check(WaitUntil([&] { return !Panel().Visible(); }, EffectTimeout),
          "the panel stayed up after losing the foreground");
}

void ResidentSoak::DeviceChange()
{
    what_ += what_.empty() ? "device change" : ", device change";
    ChangeDevices();
    profileChosen_ = false;
    const auto mark = Mark();
    // Windows sends it to every top-level window; it is handled inside any box that is open.
    if (!Check(SendAndWait(Panel().Window(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0,
                           PingMilliseconds) != -1,
               "WM_DEVICECHANGE was not answered"))
        return;
    Check(Panel().ItemCount(MonitorSelector) == static_cast<int>(Discovered().size()),
          "the selector lists " + std::to_string(Panel().ItemCount(MonitorSelector)) + " monitors");
    CheckShownValues(mark);
}

void ResidentSoak::ApplyEvent(Kind kind)
{
    what_.clear();
    switch (kind)
    {
    case Kind::TrayClick:
        return TrayClick();
    case Kind::HotKey:
        return HotKey();
    case Kind::Slider:
        return Slider();
    case Kind::Preset:
        return Selector(TemperatureSelector);
    case Kind::Input:
        return Selector(InputSelector);
    case Kind::Reset:
        return Reset();
    case Kind::Save:
        return Save();
    case Kind::LoadProfile:
        return LoadProfile();
    case Kind::Deactivate:
        return Deactivate();
    case Kind::DeviceChange:
        return DeviceChange();
    }
}

// The writes of one setting went to exactly the monitors meant, and each that the monitor took
// holds.
void ResidentSoak::CheckWrites(std::size_t mark, const std::string& function, int vcpCode,
                               std::set<int> expected, std::int64_t DeviceValues::*field)
{
    const auto writes = WritesByMonitor(Since(mark), function, vcpCode);
    std::set<int> written;
    for (const auto& [monitor, call] : writes)
    {
        written.insert(monitor);
        if (!call.Result)
            continue;
        const auto current = instance_->World.Current(monitor);
        Check(current && (*current).*field == call.Arguments.back(),
              "monitor " + std::to_string(monitor) + " does not hold the value written");
    }
    Check(written == expected, "written to monitors" + MonitorList(written) + " where meant for" +
                                   MonitorList(expected));
}

// A refresh that read the monitor shown has run to its end since the mark: it reads the input
// source last.
bool ResidentSoak::WaitForRefresh(std::size_t mark)
{
    const auto calls = Since(mark);
    for (auto start = calls.rbegin(); start != calls.rend(); ++start)
        if (start->Function == "GetMonitorColorTemperature")
        {
            for (auto later = calls.rbegin(); later != start; ++later)
                if (later->Function == "GetVCPFeatureAndVCPFeatureReply" &&
                    later->Arguments == std::vector<std::int64_t>{0x60})
                    return true;
            return false;
        }
    return false;
}

// The values shown are those of the monitor that the last refresh read, as far as it could
// read them; an unreadable one shows -1.
void ResidentSoak::CheckShownValues(std::size_t mark)
{
    if (!Answers())
        return;
    const auto calls = Since(mark);
    auto start = calls.end();
    for (auto at = calls.begin(); at != calls.end(); ++at)
        if (at->Function == "GetMonitorColorTemperature")
            start = at;
    if (start == calls.end())
        return;
    const int monitor = start->Monitor;
    shownMonitor_ = monitor;
    std::map<std::string, bool> read; // what could be read, by the value's name
    for (auto at = start; at != calls.end(); ++at)
    {
        if (at->Monitor != monitor || !at->Result)
            continue;
        if (at->Function == "GetMonitorBrightness")
            read["brightness"] = true;
        else if (at->Function == "GetMonitorContrast")
            read["contrast"] = true;
        else if (at->Function == "GetMonitorColorTemperature")
            read["preset"] = true;
        else if (at->Function == "GetVCPFeatureAndVCPFeatureReply")
        {
            const auto code = at->Arguments.at(0);
            read[code == 0x10   ? "brightness-vcp"
                 : code == 0x12 ? "contrast-vcp"
                 : code == 0x62 ? "volume"
                                : "other"] = true;
        }
    }
    const auto values = instance_->World.Current(monitor);
    if (!Check(values.has_value(), "no state for monitor " + std::to_string(monitor)))
        return;
    const auto percent = [](std::int64_t value, Range range) {
        return std::to_wstring(ValueToPercent(value, range.Min, range.Max));
    };
    const auto check = [&](const char* name, int control, std::set<std::wstring> allowed) {
        const std::wstring shown = Panel().Text(control);
        std::wstring list;
        for (const auto& text : allowed)
            list += L" " + text;
        Check(allowed.contains(shown), std::string(name) + " of monitor " +
                                           std::to_string(monitor) + " shows " + Narrow(shown) +
                                           ", expected one of" + Narrow(list));
    };
    const auto ranged = [&](const char* name, int control, std::int64_t value, Range range) {
        const std::string key = name;
        if (read[key])
            check(name, control, {percent(value, range)});
        else if (read[key + "-vcp"])
            // The plain VCP answer carries no minimum: the one held before stays.
            check(name, control, {percent(value, range), percent(value, {0, range.Max})});
        else
            check(name, control, {L"-1"});
    };
    volumeKnown_ = read["volume"];
    ranged("brightness", BrightnessValue, values->Brightness, BrightnessRanges[monitor]);
    ranged("contrast", ContrastValue, values->Contrast, ContrastRanges[monitor]);
    if (monitor != 1)
        check("volume", VolumeValue, {read["volume"] ? percent(values->Volume, {0, 100}) : L"-1"});
    const int preset = Panel().SelectedIndex(TemperatureSelector);
    Check(preset == (read["preset"] ? values->Preset : -1),
          "the preset selector shows item " + std::to_string(preset) + " for monitor " +
              std::to_string(monitor));
}

// Every profile in both folders loads, and nothing else lies there but the first-run marker.
void ResidentSoak::CheckStorage()
{
    for (const auto& folder : {UserStorage(), CommonStorage()})
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const fs::path& path = entry.path();
            if (path.filename() == L"HelpShown")
                continue;
            if (!Check(path.extension() == L".kvpf",
                       "stray file " + Narrow(path.filename().wstring())))
                continue;
            MonitorControlsList list;
            Check(kelvora::LoadProfile(list, path.u16string()),
                  Narrow(path.filename().wstring()) + " does not load");
        }
}

std::size_t ResidentSoak::WorkingSet() const
{
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ProcessId());
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    const bool read =
        process && ::GetProcessMemoryInfo(process, &counters, sizeof(counters)) != FALSE;
    if (process)
        ::CloseHandle(process);
    return read ? counters.WorkingSetSize : 0;
}

// Every handle given out was destroyed once, except those of the latest discovery, which the
// program holds; none was destroyed that was never given.
void ResidentSoak::CheckHandles()
{
    const auto calls = Since(0);
    std::map<std::int64_t, int> destroyed;
    std::set<std::int64_t> given, current;
    bool discovering = false;
    for (const auto& call : calls)
    {
        // A discovery is an unbroken run of these two calls, one pair per display.
        const bool discovery = call.Function == "GetNumberOfPhysicalMonitorsFromHMONITOR" ||
                               call.Function == "GetPhysicalMonitorsFromHMONITOR";
        if (discovery && !discovering)
            current.clear();
        discovering = discovery;
        if (call.Function == "GetPhysicalMonitorsFromHMONITOR" && call.Result)
            for (std::size_t i = 2; i < call.Arguments.size(); ++i)
            {
                given.insert(call.Arguments[i]);
                current.insert(call.Arguments[i]);
            }
        if (call.Function == "DestroyPhysicalMonitor")
            ++destroyed[call.Arguments.at(0)];
    }
    int wrong = 0;
    for (const auto handle : given)
    {
        const int expected = current.contains(handle) ? 0 : 1;
        wrong += destroyed[handle] != expected;
    }
    for (const auto& [handle, times] : destroyed)
        wrong += !given.contains(handle);
    Check(wrong == 0, std::to_string(wrong) + " of " + std::to_string(given.size()) +
                          " handles were not destroyed exactly once");
    for (const auto& line : log_->Lines())
        Check(!line.starts_with("error ") && !line.starts_with("handle-error "), line);
}

int ResidentSoak::Run()
{
    const auto base = ReadFile(fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_DATA"))) /
                               "three_monitors.txt");
    if (!base)
        return -1;
    const fs::path work = fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_WORK")));
    const fs::path scenario = work / "resident-soak-scenario.txt";
    WriteFile(scenario, FaultyScenario(*base, random_));
    connectionsFile_ = work / "resident-soak-connections.txt";
    WriteConnections();
    ::SetEnvironmentVariableW(L"KELVORA_SIM_CONNECTIONS", connectionsFile_.c_str());
    ClearStorage();
    instance_ = std::make_unique<RunningInstance>("resident-soak", scenario.string());
    ::SetEnvironmentVariableW(L"KELVORA_SIM_CONNECTIONS", nullptr);
    if (!Check(instance_->Ready(), "kelvora.exe did not start"))
        return -1;
    log_.emplace(instance_->World.Folder() / "calls.log");

    // Mostly the panel's own use; the rest spread evenly.
    static constexpr std::pair<Kind, int> Weights[] = {
        {Kind::TrayClick, 10}, {Kind::HotKey, 10},       {Kind::Slider, 25}, {Kind::Preset, 10},
        {Kind::Input, 6},      {Kind::Reset, 6},         {Kind::Save, 7},    {Kind::LoadProfile, 8},
        {Kind::Deactivate, 8}, {Kind::DeviceChange, 10},
    };
    int total = 0;
    for (const auto& [kind, weight] : Weights)
        total += weight;

    std::size_t firstTenth = 0;
    for (event_ = 1; event_ <= events_; ++event_)
    {
        int draw = Pick(1, total);
        Kind kind = Weights[0].first;
        for (const auto& [candidate, weight] : Weights)
            if ((draw -= weight) <= 0)
            {
                kind = candidate;
                break;
            }
        const auto began = std::chrono::steady_clock::now();
        if (verbose_)
        {
            // A mark in the simulator's log, which the call parser passes over.
            std::ofstream mark(instance_->World.Folder() / "calls.log", std::ios::app);
            mark << "soak-event " << event_ << "\n";
        }
        ApplyEvent(kind);
        if (verbose_)
            std::cout << "event " << event_ << ": " << what_ << ", "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - began)
                             .count()
                      << " ms" << std::endl;
        if (event_ % 500 == 0 || (verbose_ && event_ % 50 == 0))
            std::cout << "resident soak: " << event_ << " events done, working set "
                      << WorkingSet() / 1024 << " KiB" << std::endl;
        if (!instance_->Process.Running() || !Answers())
        {
            Fail("kelvora.exe ended or stopped answering");
            return failures_;
        }
        Check(WaitUntil([&] { return Panel().Visible() == visible_; }, EffectTimeout),
              std::string("the panel is ") + (visible_ ? "hidden" : "shown"));
        CheckStorage();
        if (event_ == Baseline())
            firstTenth = WorkingSet();
    }
    what_ = "end";
    CheckHandles();
    growth_ = static_cast<std::int64_t>(WorkingSet()) - static_cast<std::int64_t>(firstTenth);
    Check(growth_ <= static_cast<std::int64_t>(WorkingSetGrowthLimit),
          "the working set grew by " + std::to_string(growth_ / 1024) + " KiB");
    Check(instance_->Process.EndSession() && instance_->Process.ExitCode() == 0,
          "kelvora.exe did not end with code 0");
    return failures_;
}

TEST(ResidentSoak, OneInstanceThroughManyEventsOverChangingMonitors)
{
    ASSERT_TRUE(HasThreeDisplays());
    const std::uint32_t seed = SoakSeed();
    const int events = SoakEvents();
    std::cout << "resident soak: seed " << seed << " (replay with KELVORA_SOAK_SEED=" << seed << ")"
              << std::endl;
    ResidentSoak soak(seed, events);
    const int failures = soak.Run();
    std::cout << "resident soak: " << events << " events, " << failures << " failures, working set "
              << (soak.Growth() < 0 ? "-" : "+") << std::abs(soak.Growth()) / 1024 << " KiB"
              << std::endl;
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace kelvora::e2e
