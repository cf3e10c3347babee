// Start-up: the hidden panel, the monitors found through Wine's display enumeration, and the
// help document opened at a user's first start only.

#include "running_instance.h"

#include <filesystem>

namespace kelvora::e2e
{
namespace
{

namespace fs = std::filesystem;

TEST(Startup, ShowsNothingButTheTrayIconAndReadsEveryMonitorWindowsReports)
{
    ASSERT_TRUE(HasThreeDisplays());
    ClearStorage();
    RunningInstance instance("startup", "three_monitors.txt");
    ASSERT_TRUE(instance.Ready());

    EXPECT_FALSE(instance.Panel.Visible());
    EXPECT_TRUE(VisibleWindows(instance.Process.Id()).empty()) << "a window was shown";
    EXPECT_EQ(TrayIconCount(), 1);

    // Start-up discovers twice (once when the functions are loaded, once for the selector),
    // and only reads: the one write is the read-back colour preset.
    const auto startup = BeforeDiscovery(instance.World.ReadCalls(), 2);
    for (int display = 0; display < ScenarioMonitors; ++display)
    {
        SCOPED_TRACE(display);
        bool counted = false;
        for (const auto& call : startup)
            counted |= call.Function == "GetNumberOfPhysicalMonitorsFromHMONITOR" && call.Result &&
                       call.Arguments == std::vector<std::int64_t>{display};
        EXPECT_TRUE(counted) << "Wine's display " << display << " never reached the monitors";
    }
    for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
    {
        SCOPED_TRACE(monitor);
        for (const char* read : {"GetMonitorBrightness", "GetMonitorContrast",
                                 "GetMonitorColorTemperature", "GetVCPFeatureAndVCPFeatureReply"})
            EXPECT_TRUE(HasCall(startup, read, monitor)) << read;
        EXPECT_EQ(WritesOf(startup, monitor),
                  std::vector<std::string>{"SetMonitorColorTemperature " +
                                           ScenarioRecord(monitor).at("Temperature")});
    }
    EXPECT_TRUE(instance.World.NoProblems());

    // One selector item per monitor, numbered in order and named after the monitor device.
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    ASSERT_EQ(instance.Panel.ItemCount(MonitorSelector), 3);
    for (int item = 0; item < 3; ++item)
    {
        const std::wstring text = instance.Panel.ItemText(MonitorSelector, item);
        EXPECT_TRUE(text.starts_with(std::to_wstring(item + 1) + L": ")) << text;
        EXPECT_TRUE(text.ends_with(L" (" + devices[item].String + L")")) << text;
    }

    ASSERT_TRUE(instance.Process.EndSession());
    EXPECT_TRUE(WaitUntil([] { return TrayIconCount() == 0; })) << "the tray icon stayed";
}

// Opens .html documents with the stand-in opener, which records them in a file of the test,
// for as long as it exists; then the prefix's own association is back.
class DocumentAssociation
{
  public:
    explicit DocumentAssociation(const fs::path& record)
    {
        hadHtml_ = ReadDefault(L".html", previous_);
        const std::wstring opener = WindowsPath(EnvironmentValue("KELVORA_E2E_OPENER"));
        SetDefault(L".html", ProgId);
        SetDefault(std::wstring(ProgId) + L"\\shell\\open\\command", L"\"" + opener + L"\" \"%1\"");
        ::SetEnvironmentVariableW(L"KELVORA_E2E_OPEN_LOG", record.c_str());
    }
    ~DocumentAssociation()
    {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgId);
        if (hadHtml_)
            SetDefault(L".html", previous_);
        else
            ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".html");
    }
    DocumentAssociation(const DocumentAssociation&) = delete;
    DocumentAssociation& operator=(const DocumentAssociation&) = delete;

  private:
    static constexpr const wchar_t* ProgId = L"KelvoraE2E.Document";

    static bool ReadDefault(const std::wstring& key, std::wstring& value)
    {
        wchar_t text[256] = {};
        DWORD size = sizeof(text);
        if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text,
                           &size) != ERROR_SUCCESS)
            return false;
        value = text;
        return true;
    }
    static void SetDefault(const std::wstring& key, const std::wstring& value)
    {
        HKEY handle = nullptr;
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &handle, nullptr) != ERROR_SUCCESS)
            return;
        ::RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(handle);
    }

    bool hadHtml_ = false;
    std::wstring previous_;
};

std::vector<std::string> OpenedDocuments(const fs::path& record)
{
    std::vector<std::string> lines;
    if (const auto text = ReadFile(record))
    {
        std::string line;
        for (char c : *text)
            if (c == '\n')
                lines.push_back(std::exchange(line, {}));
            else if (c != '\r')
                line += c;
    }
    return lines;
}

// A copy of kelvora.exe alone in a fresh folder of that name under the work folder, so that
// what lies beside the program is the test's to choose.
fs::path CopyOfProgram(const std::string& folderName)
{
    const fs::path folder =
        fs::path(WindowsPath(EnvironmentValue("KELVORA_E2E_WORK"))) / folderName;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const fs::path program = folder / "kelvora.exe";
    fs::copy_file(fs::path(WindowsPath(EnvironmentValue("KELVORA_EXE"))), program);
    return program;
}

// Every document the program asked for has reached the opener.
bool OpenersFinished()
{
    return WaitUntil([] { return ProcessIds(L"e2e_document_opener.exe").empty(); });
}

TEST(Startup, TheFirstStartOfAUserOpensTheHelpDocumentAndLaterStartsDoNot)
{
    // A copy of the program with a help document beside it.
    const fs::path program = CopyOfProgram("help-program");
    const fs::path folder = program.parent_path();
    const fs::path document = folder / "KelvoraReadme.html";
    WriteFile(document, "<html><body>Kelvora help</body></html>");
    const fs::path record = folder / "opened.txt";
    const DocumentAssociation association(record);
    const std::string expected = document.string();

    RemoveStorage();
    {
        RunningInstance first("help-first", "three_monitors.txt", {}, program.wstring());
        ASSERT_TRUE(first.Ready());
        EXPECT_TRUE(WaitUntil([&] { return OpenedDocuments(record).size() == 1; }));
        ASSERT_TRUE(OpenersFinished());
        EXPECT_EQ(OpenedDocuments(record), std::vector<std::string>{expected});
        const fs::path marker = UserStorage() / "HelpShown";
        EXPECT_TRUE(fs::is_regular_file(marker));
        EXPECT_TRUE(fs::is_directory(CommonStorage()));
        ASSERT_TRUE(first.Process.EndSession());
    }
    {
        RunningInstance second("help-second", "three_monitors.txt", {}, program.wstring());
        ASSERT_TRUE(second.Ready());
        ASSERT_TRUE(OpenersFinished());
        EXPECT_EQ(OpenedDocuments(record).size(), 1u) << "the help opened again";

        // Help... opens the same document on request.
        second.Panel.ChooseMenuItem(MenuHelp);
        EXPECT_TRUE(WaitUntil([&] { return OpenedDocuments(record).size() == 2; }));
        ASSERT_TRUE(OpenersFinished());
        EXPECT_EQ(OpenedDocuments(record), (std::vector<std::string>{expected, expected}));
    }
}

TEST(Startup, HelpDoesNothingWithoutADocumentBesideTheProgram)
{
    const fs::path program = CopyOfProgram("no-help-program");
    const fs::path folder = program.parent_path();
    const fs::path record = folder / "opened.txt";
    const DocumentAssociation association(record);

    // An empty document counts as none.
    for (bool emptyDocument : {false, true})
    {
        SCOPED_TRACE(emptyDocument ? "empty document" : "no document");
        if (emptyDocument)
            WriteFile(folder / "KelvoraReadme.html", "");
        RemoveStorage();
        RunningInstance instance("no-help", "three_monitors.txt", {}, program.wstring());
        ASSERT_TRUE(instance.Ready());
        instance.Panel.ChooseMenuItem(MenuHelp);
        ASSERT_TRUE(instance.Settle());
        ASSERT_TRUE(OpenersFinished());
        EXPECT_TRUE(OpenedDocuments(record).empty());
        EXPECT_TRUE(fs::is_regular_file(UserStorage() / "HelpShown"));
    }
}

} // namespace
} // namespace kelvora::e2e
