/*
 * Helpers for end-to-end tests that check the program from outside. SimulatedWorld wipes a
 * per-test folder under the work folder and exports the scenario, log and state paths as
 * environment variables, so it must be constructed before any program it should affect is started.
 * Its readers re-parse the simulator's call log into Call records, which CountCalls, WritesOf,
 * BeforeDiscovery and Describe filter and print. Other helpers reset the program's storage
 * folders, build, write and parse flat JSON profile files, list display devices, and find or end
 * processes by executable name.
 */
#include "test_world.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace kelvora::e2e
{

namespace fs = std::filesystem;

// A linear scan. Monitor -2 matches every call; any other value must equal the logged monitor
// exactly.
std::size_t CountCalls(const Calls& calls, std::string_view function, int monitor)
{
    std::size_t count = 0;
    for (const auto& call : calls)
        if (call.Function == function && (monitor == -2 || call.Monitor == monitor))
            ++count;
    return count;
}

bool HasCall(const Calls& calls, std::string_view function, int monitor)
{
    return CountCalls(calls, function, monitor) > 0;
}

std::vector<std::string> WritesOf(const Calls& calls, int monitor)
{
    std::vector<std::string> writes;
    for (const auto& call : calls)
    {
        if (call.Monitor != monitor)
            continue;
        // A write is recognised only by its name prefix, so any logged function starting with Set,
        // Save or Restore counts.
        const bool write = call.Function.starts_with("Set") || call.Function.starts_with("Save") ||
                           call.Function.starts_with("Restore");
        if (!write)
            continue;
        // The first argument follows a space and later ones follow commas, so arguments 98 and 30
        // give "SetVCPFeature 98,30". A call without arguments stays a bare name.
        std::string text = call.Function;
        for (std::size_t i = 0; i < call.Arguments.size(); ++i)
            text += (i ? "," : " ") + std::to_string(call.Arguments[i]);
        writes.push_back(text);
    }
    return writes;
}

Calls BeforeDiscovery(const Calls& calls, int n)
{
    // A discovery first releases the handles of the one before, then counts per display.
    Calls before;
    bool inDiscovery = false;
    for (const auto& call : calls)
    {
        const bool release = call.Function == "DestroyPhysicalMonitor";
        const bool count = call.Function == "GetNumberOfPhysicalMonitorsFromHMONITOR" &&
                           !call.Arguments.empty() && call.Arguments[0] == 0;
        // A discovery starts at a release or a zero-argument count seen outside a discovery. n is
        // decremented only at such starts, and the loop breaks at the start where it was 0. For
        // example, with n=1 and the log Get, Destroy, Destroy, Count(0), GetBrightness, Destroy,
        // the first Destroy uses up n. The second Destroy and the Count continue that discovery,
        // GetBrightness ends it, and the last Destroy breaks, so the result is the first five
        // calls.
        if ((release || count) && !inDiscovery && n-- == 0)
            break;
        // Stays true through a run of releases and the counts right after them, and resets on any
        // other call.
        inDiscovery = release || (inDiscovery && count);
        before.push_back(call);
    }
    return before;
}

std::string Describe(const Calls& calls)
{
    std::string text;
    for (const auto& call : calls)
    {
        text += "  " + call.Function + " monitor=" + std::to_string(call.Monitor) + " args=";
        for (std::size_t i = 0; i < call.Arguments.size(); ++i)
            text += (i ? "," : "") + std::to_string(call.Arguments[i]);
        text += call.Result ? " ok\n" : " failed\n";
    }
    // An empty list still gives a visible line, so a failure message is never blank.
    return text.empty() ? "  (no calls)\n" : text;
}

namespace
{

std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    // Binary mode keeps CR bytes, which are stripped below so logs with either line ending read
    // alike. A missing file reads as no lines.
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are dropped, so every returned line has text.
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

fs::path WorkFolder()
{
    return fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_WORK")));
}

fs::path SpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return fs::path(path);
}

void SetEnvironment(const wchar_t* name, const fs::path& value)
{
    ::SetEnvironmentVariableW(name, value.c_str());
}

} // namespace

SimulatedWorld::SimulatedWorld(const std::string& name, const std::string& scenarioFile)
    : folder_(WorkFolder() / name), log_(folder_ / "calls.log"), state_(folder_ / "state.txt")
{
    std::error_code ignored;
    // The error_code overload keeps a missing folder from throwing. Wiping before the variables
    // are set makes the log and state start empty, so marks count from zero.
    fs::remove_all(folder_, ignored);
    fs::create_directories(folder_);
    const fs::path scenario =
        fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_DATA"))) / scenarioFile;
    SetEnvironment(L"KELVORA_SIM_SCENARIO", scenario);
    SetEnvironment(L"KELVORA_SIM_LOG", log_);
    SetEnvironment(L"KELVORA_SIM_STATE", state_);
}

Calls SimulatedWorld::ReadCalls() const
{
    Calls calls;
    // Lines that do not parse as calls are skipped, so indices and marks count calls only. The
    // whole log is read again on every call.
    for (const auto& line : Lines(log_))
        if (auto call = ParseCall(line))
            calls.push_back(*call);
    return calls;
}

Calls SimulatedWorld::CallsSince(std::size_t mark) const
{
    auto calls = ReadCalls();
    // The mark is clamped, so a mark past the end gives an empty list: mark 5 on 3 calls erases 3.
    calls.erase(calls.begin(),
                calls.begin() + static_cast<std::ptrdiff_t>(std::min(mark, calls.size())));
    return calls;
}

bool SimulatedWorld::WaitForCalls(std::size_t mark,
                                  const std::function<bool(const Calls&)>& condition,
                                  std::chrono::milliseconds timeout) const
{
    // Each poll re-reads the log, and the condition sees only calls after mark, so earlier calls
    // can never satisfy it.
    return WaitUntil([&] { return condition(CallsSince(mark)); }, timeout);
}

std::vector<std::string> SimulatedWorld::Problems() const
{
    std::vector<std::string> problems;
    for (const auto& line : Lines(log_))
        if (line.starts_with("error ") || line.starts_with("handle-error "))
            problems.push_back(line);
    return problems;
}

::testing::AssertionResult SimulatedWorld::NoProblems() const
{
    const auto problems = Problems();
    if (problems.empty())
        return ::testing::AssertionSuccess();
    // One problem per line after the heading, in log order.
    auto failure = ::testing::AssertionFailure() << "the simulator reported:";
    for (const auto& problem : problems)
        failure << "\n" << problem;
    return failure;
}

std::optional<DeviceValues> SimulatedWorld::Current(int monitor) const
{
    for (const auto& line : Lines(state_))
    {
        std::istringstream words(line);
        std::string kind;
        int index = -1;
        DeviceValues v;
        // A state line must be "current <index>" followed by eight integers in DeviceValues field
        // order. Short lines, other kinds and other indices are skipped, and the first match wins.
        // A missing file gives nullopt.
        if ((words >> kind >> index >> v.Brightness >> v.Contrast >> v.Preset >> v.Red >> v.Green >>
             v.Blue >> v.Volume >> v.Input) &&
            kind == "current" && index == monitor)
            return v;
    }
    return std::nullopt;
}

fs::path UserStorage()
{
    return SpecialFolder(CSIDL_APPDATA) / L"Kelvora";
}

fs::path CommonStorage()
{
    return SpecialFolder(CSIDL_COMMON_APPDATA) / L"Kelvora";
}

void RemoveStorage()
{
    for (const auto& folder : {UserStorage(), CommonStorage()})
    {
        std::error_code ignored;
        // Errors are ignored, so absent folders are fine.
        fs::remove_all(folder, ignored);
    }
}

void ClearStorage()
{
    RemoveStorage();
    fs::create_directories(UserStorage());
    fs::create_directories(CommonStorage());
    // An empty string creates a zero-byte file, after both folders have been recreated.
    WriteFile(UserStorage() / L"HelpShown", "");
}

std::vector<MonitorDevice> MonitorDevices()
{
    std::vector<MonitorDevice> devices;
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    // Enumeration stops at the first index the call refuses. The flag makes DeviceID the device
    // interface path, which is kept as DevicePath.
    for (DWORD a = 0; ::EnumDisplayDevicesW(nullptr, a, &adapter, EDD_GET_DEVICE_INTERFACE_NAME);
         ++a)
    {
        // Adapters not attached to the desktop are skipped, and only active monitors of the rest
        // are kept.
        if (!(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;
        DISPLAY_DEVICEW monitor{};
        monitor.cb = sizeof(monitor);
        for (DWORD m = 0;
             ::EnumDisplayDevicesW(adapter.DeviceName, m, &monitor, EDD_GET_DEVICE_INTERFACE_NAME);
             ++m)
            if (monitor.StateFlags & DISPLAY_DEVICE_ACTIVE)
                devices.push_back({monitor.DeviceName, monitor.DeviceID, monitor.DeviceString});
    }
    return devices;
}

RECT PrimaryWorkArea()
{
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

std::string JsonString(const std::wstring& text)
{
    std::string json = "\"";
    for (wchar_t c : text)
    {
        // Only quote and backslash are escaped, so \\.\DISPLAY1 becomes "\\\\.\\DISPLAY1" with
        // every backslash doubled.
        if (c == L'"' || c == L'\\')
            json += '\\';
        json += static_cast<char>(c); // device strings are ASCII
    }
    return json + "\"";
}

ProfileRecord ProfileFor(const MonitorDevice& device, int number)
{
    // Values are JSON text: strings carry their own quotes and numbers are bare. The map orders
    // names by byte value, so ProfileText writes _Get and _Set last, after every capitalised name.
    return {
        {"_Get", "0"},
        {"_Set", "0"},
        {"Number", std::to_string(number)},
        {"Name", "\"Saved\""},
        {"Description", "\"Saved monitor\""},
        {"Device", JsonString(device.Device)},
        {"DevicePath", JsonString(device.DevicePath)},
        {"MinBrightness", "0"},
        {"MaxBrightness", "100"},
        {"Brightness", "50"},
        {"MinContrast", "0"},
        {"MaxContrast", "100"},
        {"Contrast", "50"},
        {"Temperature", "3"},
        {"Reset", "0"},
        {"MaxRed", "100"},
        {"Red", "50"},
        {"MaxGreen", "100"},
        {"Green", "50"},
        {"MaxBlue", "100"},
        {"Blue", "50"},
        {"MaxVolume", "100"},
        {"Volume", "50"},
        {"Input", "15"},
    };
}

std::string ProfileText(const std::vector<ProfileRecord>& records)
{
    std::string text = "[";
    for (std::size_t r = 0; r < records.size(); ++r)
    {
        // CRLF line ends, with two spaces before each brace and four before each member.
        text += r ? ",\r\n  {" : "\r\n  {";
        bool first = true;
        for (const auto& [name, value] : records[r])
        {
            text += (first ? "\r\n    \"" : ",\r\n    \"") + name + "\": " + value;
            first = false;
        }
        text += "\r\n  }";
    }
    // No records give "[]" with no line break.
    return text + (records.empty() ? "]" : "\r\n]");
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // Binary and truncating, so the bytes land exactly as given, with no newline translation.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

std::optional<std::string> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // nullopt only when the file cannot be opened. An existing empty file gives an empty string.
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

namespace
{

// Just enough JSON for the program's profiles: an array of objects whose values are integers
// or strings. Values are kept as their JSON text, strings unescaped into their own quotes.
class FlatJson
{
  public:
    // Only a view is kept, so the text must outlive the parser; ReadProfile's bytes live across
    // the parse.
    explicit FlatJson(std::string_view text) : text_(text) {}

    std::optional<std::vector<ProfileRecord>> Profile()
    {
        std::vector<ProfileRecord> records;
        if (!Take('['))
            return std::nullopt;
        // "[]" gives an empty list, not nullopt.
        if (Take(']'))
            return End() ? std::optional(records) : std::nullopt;
        do
        {
            ProfileRecord record;
            if (!Take('{'))
                return std::nullopt;
            do
            {
                std::string name, value;
                if (!String(name) || !Take(':') || !Value(value))
                    return std::nullopt;
                // A duplicate name overwrites the earlier one, so the last value wins.
                record[name] = value;
            } while (Take(','));
            if (!Take('}'))
                return std::nullopt;
            records.push_back(record);
        } while (Take(','));
        // Any text after the closing bracket fails the whole profile.
        if (!Take(']') || !End())
            return std::nullopt;
        return records;
    }

  private:
    void Skip()
    {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != npos)
            ++at_;
    }
    // Whitespace before the expected character is skipped.
    bool Take(char c)
    {
        Skip();
        if (at_ < text_.size() && text_[at_] == c)
            return ++at_, true;
        return false;
    }
    bool End()
    {
        Skip();
        return at_ == text_.size();
    }
    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (at_ < text_.size() && text_[at_] != '"')
        {
            char c = text_[at_++];
            if (c == '\\' && at_ < text_.size())
                c = text_[at_++];
            out += c;
        }
        // Moves past the closing quote. It is false when the text ends first.
        return at_++ < text_.size();
    }
    bool Value(std::string& out)
    {
        Skip();
        if (at_ < text_.size() && text_[at_] == '"')
        {
            std::string text;
            if (!String(text))
                return false;
            // String values are re-wrapped in quotes, so they compare equal to ProfileFor's.
            out = "\"" + text + "\"";
            return true;
        }
        // Only minus signs and digits are taken, so fractions, exponents, true, false and null
        // fail the profile.
        while (at_ < text_.size() &&
               (text_[at_] == '-' || std::isdigit(static_cast<unsigned char>(text_[at_]))))
            out += text_[at_++];
        return !out.empty();
    }

    static constexpr auto npos = std::string_view::npos;
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<std::vector<ProfileRecord>> ReadProfile(const fs::path& path)
{
    const auto bytes = ReadFile(path);
    // A missing file and unparsable text both give nullopt.
    if (!bytes)
        return std::nullopt;
    return FlatJson(*bytes).Profile();
}

std::set<DWORD> ProcessIds(const std::wstring& exeName)
{
    std::set<DWORD> ids;
    // A failed snapshot gives an empty set, the same as no matching process.
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry))
        if (::lstrcmpiW(entry.szExeFile, exeName.c_str()) == 0)
            ids.insert(entry.th32ProcessID);
    ::CloseHandle(snapshot);
    return ids;
}

bool EndProcess(DWORD id)
{
    // SYNCHRONIZE is needed for the wait below.
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process)
        return false;
    // True only if termination succeeded and the process ended within ten seconds.
    const bool ended =
        ::TerminateProcess(process, 0) && ::WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

std::optional<Call> ParseCall(const std::string& line)
{
    std::istringstream words(line);
    Call call;
    std::string monitor, arguments, result;
    // Needs four whitespace-separated words with these prefixes; any words after them are ignored.
    // For example, "SetVCPFeature monitor=1 args=98,30 result=1" gives Monitor 1, Arguments
    // {98,30} and Result true.
    if (!(words >> call.Function >> monitor >> arguments >> result) ||
        !monitor.starts_with("monitor=") || !arguments.starts_with("args=") ||
        !result.starts_with("result="))
        return std::nullopt;
    // 8 and 5 are the lengths of "monitor=" and "args=". Non-numeric text makes stoi or stoll
    // throw.
    call.Monitor = std::stoi(monitor.substr(8));
    std::istringstream values(arguments.substr(5));
    for (std::string value; std::getline(values, value, ',');)
        if (!value.empty())
            call.Arguments.push_back(std::stoll(value));
    // Anything other than exactly "result=1" counts as failed.
    call.Result = result == "result=1";
    return call;
}

} // namespace kelvora::e2e
