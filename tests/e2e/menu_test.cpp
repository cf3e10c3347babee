// The File and Help menus: saving through the name dialog, applying a listed profile, About.

#include "real_input.h"
#include "running_instance.h"

#include <algorithm>
#include <filesystem>

namespace kelvora::e2e
{
namespace
{

namespace fs = std::filesystem;
using Writes = std::vector<std::string>;

std::vector<fs::path> StoredFiles()
{
    std::vector<fs::path> files;
    for (const auto& folder : {UserStorage(), CommonStorage()})
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

// The saved record of a monitor device, or nothing.
const ProfileRecord* RecordOf(const std::vector<ProfileRecord>& records,
                              const MonitorDevice& device)
{
    // The reader keeps strings in quotes, unescaped.
    const std::string wanted = "\"" + Narrow(device.Device) + "\"";
    for (const auto& record : records)
        if (record.contains("Device") && record.at("Device") == wanted)
            return &record;
    return nullptr;
}

class SaveMenu : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ClearStorage();
        instance = std::make_unique<RunningInstance>("save-menu", "three_monitors.txt");
    }
    static void TearDownTestSuite() { instance.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(HasThreeDisplays());
        ASSERT_TRUE(instance->Ready());
    }
    static const PanelDriver& Panel() { return instance->Panel; }

    // Save... answered with the given text, OK or cancelled.
    static ::testing::AssertionResult AnswerNameDialog(const std::wstring& text, bool ok)
    {
        Panel().ChooseMenuItem(MenuSave);
        HWND dialog = nullptr;
        if (!WaitUntil([&] {
                return (dialog = FindProcessWindow(Panel().ProcessId(), L"Name")) != nullptr;
            }))
            return ::testing::AssertionFailure() << "no dialog titled \"Name\"";
        const std::wstring prompt = DialogText(dialog);
        if (prompt != L"Name of current monitor settings (ie 'afternoon')")
            return ::testing::AssertionFailure() << "the prompt reads \"" << prompt << "\"";
        HWND edit = FindChild(dialog, L"Edit");
        if (!edit)
            return ::testing::AssertionFailure() << "the dialog has no edit field";
        if (!WindowText(edit).empty())
            return ::testing::AssertionFailure() << "the edit field is not empty at first";
        SendAndWait(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), 10000);
        if (ok && !ClickDialogButton(dialog, L"OK"))
            return ::testing::AssertionFailure() << "the dialog has no OK button";
        if (!ok && SendAndWait(dialog, WM_CLOSE, 0, 0, 10000) == -1)
            return ::testing::AssertionFailure() << "the dialog could not be asked to close";
        if (!WaitUntil([&] { return !::IsWindow(dialog); }))
            return ::testing::AssertionFailure() << "the dialog stayed open";
        return instance->Settle();
    }

    static inline std::unique_ptr<RunningInstance> instance;
};

TEST_F(SaveMenu, SaveWritesTheSettingsUnderTheTrimmedNameAndListsTheProfile)
{
    const auto devices = MonitorDevices();
    ASSERT_EQ(devices.size(), 3u);
    // One change first, so that the profile holds what the monitors have now.
    Panel().MoveSlider(BrightnessSlider, 35);
    ASSERT_TRUE(WaitUntil([] { return Panel().Text(BrightnessValue) == L"35"; }));

    ASSERT_TRUE(AnswerNameDialog(L"  evening  ", true));
    const fs::path file = UserStorage() / "evening.kvpf";
    ASSERT_TRUE(fs::exists(file)) << "no profile written under the trimmed name";
    const auto records = ReadProfile(file);
    ASSERT_TRUE(records.has_value()) << "the profile is not the program's JSON";
    ASSERT_EQ(records->size(), 3u);
    for (int monitor = 0; monitor < ScenarioMonitors; ++monitor)
    {
        SCOPED_TRACE(monitor);
        const ProfileRecord* saved = RecordOf(*records, devices[monitor]);
        ASSERT_NE(saved, nullptr);
        auto expected = ScenarioRecord(monitor);
        expected["DevicePath"] = "\"" + Narrow(devices[monitor].DevicePath) + "\"";
        // Start-up selects the first monitor; only it took the move.
        if (monitor == 0)
            expected["Brightness"] = "35";
        EXPECT_TRUE(RecordHas(*saved, expected));
    }

    // The File menu now lists it as its only profile: choosing that item applies it again.
    Panel().MoveSlider(BrightnessSlider, 90);
    ASSERT_TRUE(WaitUntil([] { return Panel().Text(BrightnessValue) == L"90"; }));
    const auto mark = instance->World.Mark();
    Panel().ChooseMenuItem(FirstProfileItem);
    EXPECT_TRUE(WaitUntil([] { return Panel().Text(BrightnessValue) == L"35"; }));
    const auto calls = instance->World.CallsSince(mark);
    EXPECT_TRUE(HasCall(calls, "SetMonitorBrightness", 0)) << Describe(calls);
    const auto state = instance->World.Current(0);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->Brightness, 70) << "35 % of 0..200";
}

TEST_F(SaveMenu, ACancelledOrBlankNameSavesNothing)
{
    const auto before = StoredFiles();
    const struct
    {
        const char* Name;
        std::wstring Text;
        bool Ok;
    } cases[] = {
        {"cancelled", L"morning", false},
        {"only spaces", L"   ", true},
        {"empty", L"", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(AnswerNameDialog(c.Text, c.Ok));
        EXPECT_EQ(StoredFiles(), before);
    }
}

TEST_F(SaveMenu, AboutShowsTheVersion)
{
    Panel().ChooseMenuItem(MenuAbout);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        return (box = FindProcessWindow(Panel().ProcessId(), L"Kelvora", L"#32770")) != nullptr;
    }));
    const std::wstring text = DialogText(box);
    EXPECT_TRUE(text.ends_with(L"\n\nv1.1.4") || text.ends_with(L"\r\n\r\nv1.1.4")) << text;
    ASSERT_TRUE(ClickDialogButton(box, L"OK"));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
    EXPECT_TRUE(instance->Settle());
}

// A name so long that no file name or path in the user folder can hold it would make the save
// fail without a word: the prompt takes no longer a name than fits. Typed, since the limit binds
// the user's input only: a file name of at most 255 characters with ".kvpf", a path of at most
// MAX_PATH - 1.
TEST_F(SaveMenu, TheNamePromptTakesNoLongerANameThanTheUserFolderCanHold)
{
    const std::wstring folder = UserStorage().wstring();
    ASSERT_LT(folder.size() + 1 + 5, 259u);
    const std::size_t longest = std::min<std::size_t>(255 - 5, 259 - folder.size() - 1 - 5);
    Panel().ChooseMenuItem(MenuSave);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (dialog = FindProcessWindow(Panel().ProcessId(), L"Name")) != nullptr; }));
    HWND edit = FindChild(dialog, L"Edit");
    ASSERT_TRUE(edit);
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == dialog; }));

    TypeText(std::wstring(300, L'n'));
    // Home reaches the field after every typed character: once the caret stands first, the
    // field has taken all it will.
    PressKey(VK_HOME);
    ASSERT_TRUE(WaitUntil([&] { return SendAndWait(edit, EM_GETSEL, 0, 0) == 0; }));
    EXPECT_EQ(WindowText(edit).size(), longest);
    ASSERT_TRUE(ClickDialogButton(dialog, L"OK"));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
    ASSERT_TRUE(instance->Settle());

    const fs::path file = UserStorage() / (std::wstring(longest, L'n') + L".kvpf");
    EXPECT_TRUE(fs::exists(file)) << "no profile saved under the longest name that fits";
    const auto records = ReadProfile(file);
    EXPECT_TRUE(records.has_value() && records->size() == 3u);
    std::error_code ignored;
    fs::remove(file, ignored);
}

class ProfileMenu : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ClearStorage();
        const auto devices = MonitorDevices();
        if (devices.empty())
            return;
        // A profile for the first monitor only, listed when the program starts.
        auto morning = ProfileFor(devices[0], 1);
        morning["MaxBrightness"] = "200";
        morning["Brightness"] = "10";
        morning["Contrast"] = "20";
        morning["Temperature"] = "5";
        morning["Volume"] = "35";
        morning["Input"] = "16";
        WriteFile(UserStorage() / "morning.kvpf", ProfileText({morning}));
        instance = std::make_unique<RunningInstance>("profile-menu", "three_monitors.txt");
    }
    static void TearDownTestSuite() { instance.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(HasThreeDisplays());
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(instance->Ready());
    }
    static inline std::unique_ptr<RunningInstance> instance;
};

TEST_F(ProfileMenu, ChoosingAProfileWritesItsValuesAndShowsThem)
{
    const auto& panel = instance->Panel;
    const auto mark = instance->World.Mark();
    panel.ChooseMenuItem(FirstProfileItem);
    // The refresh that follows reads the monitor back.
    EXPECT_TRUE(WaitUntil([&] {
        return panel.Text(BrightnessValue) == L"10" && panel.Text(VolumeValue) == L"35";
    })) << Describe(instance->World.CallsSince(mark));
    ASSERT_TRUE(instance->Settle());
    EXPECT_EQ(panel.Text(TemperatureValue), L"8200K");
    EXPECT_EQ(panel.SelectedIndex(InputSelector), 1);

    const auto calls = BeforeDiscovery(instance->World.CallsSince(mark), 0);
    auto writes = WritesOf(calls, 0);
    ASSERT_GE(writes.size(), 5u) << Describe(calls);
    writes.resize(5);
    EXPECT_EQ(writes,
              (Writes{"SetMonitorColorTemperature 5", "SetMonitorBrightness 20",
                      "SetMonitorContrast 20", "SetVCPFeature 98,35", "SetVCPFeature 96,16"}));
    // The monitors the profile does not know are only read.
    for (int monitor : {1, 2})
        for (const char* write : {"SetMonitorBrightness", "SetMonitorContrast", "SetVCPFeature"})
        {
            EXPECT_FALSE(HasCall(calls, write, monitor)) << write << " on monitor " << monitor;
        }
}

// A profile without Custom gains disables the gain sliders; the one with the keyboard focus hands
// it on, or the panel's keys would reach no control. Found by the resident soak, seed 687057100.
TEST_F(ProfileMenu, AGainSliderWithTheFocusHandsItOnWhenAProfileDisablesIt)
{
    const auto& panel = instance->Panel;
    if (!panel.Visible())
    {
        ASSERT_TRUE(instance->ShowFromTray());
    }
    ASSERT_TRUE(WaitUntil([&] { return panel.Foreground(); }));
    panel.ChooseItem(TemperatureSelector, 0);
    ASSERT_TRUE(WaitUntil([&] { return panel.Enabled(RedSlider); })) << "Custom was not chosen";
    ASSERT_TRUE(panel.TabTo(GreenSlider));

    panel.ChooseMenuItem(FirstProfileItem);
    ASSERT_TRUE(WaitUntil([&] { return !panel.Enabled(GreenSlider); }));
    ASSERT_TRUE(instance->Settle());
    const HWND focus = panel.Focus();
    ASSERT_NE(focus, nullptr) << "the focus was left nowhere";
    EXPECT_TRUE(::IsWindowEnabled(focus));
    EXPECT_TRUE(panel.TabTo(BrightnessSlider));
}

TEST_F(ProfileMenu, AProfileWhoseFileIsGoneDoesNothing)
{
    fs::remove(UserStorage() / "morning.kvpf");
    const auto mark = instance->World.Mark();
    instance->Panel.ChooseMenuItem(FirstProfileItem);
    ASSERT_TRUE(instance->Settle());
    const auto calls = BeforeDiscovery(instance->World.CallsSince(mark), 0);
    EXPECT_TRUE(calls.empty()) << Describe(calls);
}

// A profile too large to be one is passed over like a malformed one, and the program stays.
class OversizedProfileMenu : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ClearStorage();
        const auto devices = MonitorDevices();
        if (devices.empty())
            return;
        auto record = ProfileFor(devices[0], 1);
        record["MaxBrightness"] = "200";
        record["Brightness"] = "10";
        valid = ProfileText({record});
        // Listed as the only profile; each case then gives the file its content.
        WriteFile(UserStorage() / "big.kvpf", valid);
        instance = std::make_unique<RunningInstance>("oversized-menu", "three_monitors.txt");
    }
    static void TearDownTestSuite() { instance.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(HasThreeDisplays());
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(instance->Ready());
    }
    void TearDown() override
    {
        EXPECT_TRUE(instance->Process.Running()) << "the resident instance ended";
    }
    static inline std::unique_ptr<RunningInstance> instance;
    static inline std::string valid;
};

TEST_F(OversizedProfileMenu, ChangesNoMonitorAndKeepsTheProgramRunning)
{
    std::string manyRecords = valid.substr(0, valid.rfind(']'));
    for (int i = 0; i < 1024; ++i)
        manyRecords += ",{}";
    manyRecords += "]";
    const struct
    {
        const char* Name;
        std::string Bytes;
        bool Applied;
    } cases[] = {
        {"larger than 1 MiB", valid + std::string(1024 * 1024 + 1 - valid.size(), ' '), false},
        {"more than 1024 records", manyRecords, false},
        // The same profile at its own size: the item does apply a profile.
        {"as saved", valid, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        WriteFile(UserStorage() / "big.kvpf", c.Bytes);
        const auto mark = instance->World.Mark();
        instance->Panel.ChooseMenuItem(FirstProfileItem);
        ASSERT_TRUE(instance->Settle());
        const auto calls = BeforeDiscovery(instance->World.CallsSince(mark), 0);
        // Unreadable, the file is passed over as a missing one: no monitor call at all.
        if (c.Applied)
            EXPECT_TRUE(HasCall(calls, "SetMonitorBrightness", 0)) << Describe(calls);
        else
            EXPECT_TRUE(calls.empty()) << Describe(calls);
    }
}

} // namespace
} // namespace kelvora::e2e
