/*
 * Checks the text scenario format the simulator loads. A well-formed scenario must produce the
 * expected monitors, latencies and function table. Each malformed one must be refused with an
 * error of the form "file:line: problem". Quirks are the one way to admit out-of-range values, and
 * a refused load must leave no monitors or adapters behind. File loading must name the path in its
 * errors, and each test starts from the fixture's fresh world.
 */
#include "simulator_fixture.h"

#include <cstdio>
#include <fstream>

namespace kelvora::simulator::testing
{
namespace
{

using ScenarioTest = SimulatorTest;

TEST_F(ScenarioTest, ReadsMonitorsWithTheirRangesDefaultsAndFaults)
{
    // Lines nest by keyword, not by indentation: each 'monitor' belongs to the last 'display', so
    // DISPLAY2 gets two monitors, the first with no settings at all. Brightness and contrast read
    // minimum, current and maximum, while the colours and volume read current and maximum.
    // 'latency realistic' sets all four latencies, and the later 'restore' line overrides one of
    // them.
    Load(R"(# two displays
latency realistic
latency restore 5000
missing SetMonitorContrast

display \\.\DISPLAY1
  mode 2560 1440 0 0
  monitor
    description Büro links
    brightness 10 70 200
    contrast 0 75 100
    preset 5
    red 40 255
    green 41 254
    blue 42 253
    volume 30 80
    input 0x11
    default brightness 120
    default preset 3
    default volume 20
display \\.\DISPLAY2
  monitor
  monitor
    volume unsupported
    quirk input-high-byte
    quirk ignores-volume
    never-answers
    fault GetVCPFeatureAndVCPFeatureReply 0x60 once
    fault SetMonitorBrightness every 3
)");
    // Monitors are numbered across displays in file order, so index 0 is DISPLAY1's monitor and
    // indexes 1 and 2 are DISPLAY2's two.
    ASSERT_EQ(MonitorCount(), 3);

    const auto& first = Monitor(0);
    EXPECT_EQ(first.Display, 0);
    // The description keeps its non-ASCII text, read from the UTF-8 scenario and compared as
    // UTF-16.
    EXPECT_EQ(first.Description, u"Büro links");
    EXPECT_EQ(first.MinBrightness, 10u);
    EXPECT_EQ(first.MaxBrightness, 200u);
    EXPECT_EQ(first.MaxRed, 255u);
    EXPECT_EQ(first.MaxGreen, 254u);
    EXPECT_EQ(first.MaxBlue, 253u);
    EXPECT_EQ(first.MaxVolume, 80u);
    // The order follows ValuesOf: brightness 70, contrast 75, preset 5, red 40, green 41, blue 42,
    // volume 30, input 0x11. The stored values start out equal to the current ones.
    const MonitorValues current{70, 75, 5, 40, 41, 42, 30, 0x11};
    EXPECT_EQ(ValuesOf(first.Current), ValuesOf(current));
    EXPECT_EQ(ValuesOf(first.Stored), ValuesOf(current));
    // Defaults not given are the values the monitor starts with.
    const MonitorValues defaults{120, 75, 3, 40, 41, 42, 20, 0x11};
    EXPECT_EQ(ValuesOf(first.Defaults), ValuesOf(defaults));

    EXPECT_EQ(Monitor(1).Display, 1);
    // The settings-less monitor keeps this flag off, so 'never-answers' and the quirks apply only
    // to the monitor whose section they are written in.
    EXPECT_FALSE(Monitor(1).NeverAnswers);
    const auto& third = Monitor(2);
    EXPECT_EQ(third.Display, 1);
    EXPECT_FALSE(third.VolumeSupported);
    EXPECT_TRUE(third.InputInHighByte);
    EXPECT_TRUE(third.IgnoresVolume);
    EXPECT_TRUE(third.NeverAnswers);
    ASSERT_EQ(third.Faults.size(), 2u);
    EXPECT_EQ(third.Faults[0].Function, "GetVCPFeatureAndVCPFeatureReply");
    EXPECT_EQ(third.Faults[0].VcpCode, 0x60);
    EXPECT_EQ(third.Faults[0].Kind, FaultKind::Once);
    // A fault written without a VCP code is stored with VcpCode -1, and 'every 3' keeps its count
    // in Every.
    EXPECT_EQ(third.Faults[1].VcpCode, -1);
    EXPECT_EQ(third.Faults[1].Kind, FaultKind::EveryNth);
    EXPECT_EQ(third.Faults[1].Every, 3);

    // 'latency realistic' gives read 40, write 50 and save 200 milliseconds, while restore holds
    // the 5000 from the later line.
    EXPECT_EQ(CurrentLatency().Read, 40);
    EXPECT_EQ(CurrentLatency().Write, 50);
    EXPECT_EQ(CurrentLatency().Save, 200);
    EXPECT_EQ(CurrentLatency().Restore, 5000);

    // 'missing' removes only the named function: the contrast getter and the colour-temperature
    // setter stay. QueryDisplayConfig and DwmGetWindowAttribute are also null under this scenario.
    const auto table = Api();
    EXPECT_EQ(table.SetMonitorContrast, nullptr);
    EXPECT_NE(table.GetMonitorContrast, nullptr);
    EXPECT_NE(table.SetMonitorColorTemperature, nullptr);
    EXPECT_EQ(table.QueryDisplayConfig, nullptr);
    EXPECT_EQ(table.DwmGetWindowAttribute, nullptr);
}

TEST_F(ScenarioTest, RefusesAProblemNamingFileLineAndProblem)
{
    struct Case
    {
        const char* Text;
        const char* Error;
    };
    const Case cases[] = {
        {"display \\\\.\\DISPLAY1\nmonitor\nbrightness 0 120 100\n",
         "test.txt:3: brightness 120 is above its maximum 100 (allowed with 'quirk "
         "above-maximum')"},
        {"display \\\\.\\DISPLAY1\nmonitor\nbrightness 10 5 100\n",
         "test.txt:3: brightness 5 is below its minimum 10"},
        {"display \\\\.\\DISPLAY1\nmonitor\ncontrast 80 75 70\n",
         "test.txt:3: contrast minimum 80 is above its maximum 70"},
        {"display \\\\.\\DISPLAY1\nmonitor\nvolume 0 0\n",
         "test.txt:3: volume maximum is 0 (allowed with 'quirk zero-maximum')"},
        {"display \\\\.\\DISPLAY1\nmonitor\nred 50 100\ndefault red 101\ninput 3\n",
         "test.txt:4: default red 101 is above its maximum 100 (allowed with 'quirk "
         "above-maximum')"},
        // The range is checked once the whole monitor is read, also when the next one opens.
        {"display \\\\.\\DISPLAY1\nmonitor\ndefault brightness 150\nmonitor\n",
         "test.txt:3: default brightness 150 is above its maximum 100 (allowed with 'quirk "
         "above-maximum')"},
        {"# comment\n\n  display \\\\.\\DISPLAY1\r\n  monitor\r\n    blue 7 5\r\n",
         "test.txt:5: blue 7 is above its maximum 5 (allowed with 'quirk above-maximum')"},
        {"brightness 0 50 100\n", "test.txt:1: 'brightness' comes before any 'display'"},
        {"display \\\\.\\DISPLAY1\nbogus 1\n",
         "test.txt:2: 'bogus' is not a setting of a display section"},
        {"display \\\\.\\DISPLAY1\ndevice\nmode 1 2 3 4\n",
         "test.txt:3: 'mode' is not a setting of a device section"},
        {"display \\\\.\\DISPLAY1\nmonitor\nflags 1\n",
         "test.txt:3: 'flags' is not a setting of a monitor section"},
        {"display \\\\.\\DISPLAY1\nmonitor\nbrightness 0 fifty 100\n",
         "test.txt:3: 'brightness' needs minimum, current and maximum"},
        {"display \\\\.\\DISPLAY1\nmonitor\nred 50\n",
         "test.txt:3: 'red' needs current and maximum"},
        {"display \\\\.\\DISPLAY1\nmonitor\npreset 9\n",
         "test.txt:3: a preset is a colour temperature code from 0 to 8"},
        {"display \\\\.\\DISPLAY1\nmonitor\npreset 3 4\n",
         "test.txt:3: a preset is a colour temperature code from 0 to 8"},
        {"display \\\\.\\DISPLAY1\nmonitor\npreset\n",
         "test.txt:3: a preset is a colour temperature code from 0 to 8"},
        {"display \\\\.\\DISPLAY1\nmonitor\ninput -1\n",
         "test.txt:3: 'input' needs the input's code"},
        {"display \\\\.\\DISPLAY1\nmonitor\ndefault sharpness 3\n",
         "test.txt:3: unknown feature 'sharpness'; known: brightness, contrast, preset, red, "
         "green, blue, volume, input"},
        {"display \\\\.\\DISPLAY1\nmonitor\nquirk sleepy\n",
         "test.txt:3: unknown quirk 'sleepy'; known: zero-maximum, above-maximum, "
         "input-high-byte, ignores-volume"},
        {"\nmissing GetMonitorSharpness\n",
         "test.txt:2: 'missing' needs the name of a dxva2 function"},
        {"display \\\\.\\DISPLAY1\nfault GetMonitorBrightness always\n",
         "test.txt:2: faults of GetMonitorBrightness belong in a monitor section"},
        {"display \\\\.\\DISPLAY1\nmonitor\nfault GetPhysicalMonitorsFromHMONITOR once\n",
         "test.txt:3: faults of GetPhysicalMonitorsFromHMONITOR belong in a display section"},
        {"display \\\\.\\DISPLAY1\nmonitor\nfault GetMonitorBrightness 0x10 always\n",
         "test.txt:3: only the VCP functions take a VCP code"},
        {"display \\\\.\\DISPLAY1\nmonitor\nfault SetVCPFeature 0x100 always\n",
         "test.txt:3: a VCP code is a byte"},
        {"display \\\\.\\DISPLAY1\nmonitor\nfault SetVCPFeature every 0\n",
         "test.txt:3: a fault is 'always', 'once' or 'every <n>' with n from 1"},
        {"display \\\\.\\DISPLAY1\nmonitor\nfault SetVCPFeature 0x62 sometimes\n",
         "test.txt:3: a fault is 'always', 'once' or 'every <n>' with n from 1"},
        {"display \\\\.\\DISPLAY1\ndisplay \\\\.\\DISPLAY1\n",
         "test.txt:2: display '\\\\.\\DISPLAY1' is declared twice"},
        {"display\n", "test.txt:1: 'display' needs a device name such as \\\\.\\DISPLAY1"},
        {"display \\\\.\\DISPLAY1\ndevice\nfriendly \xff\xfe\n",
         "test.txt:3: the text of 'friendly' is not valid UTF-8"},
        {"display \\\\.\\DISPLAY1\nmode 1920 1080 0\n",
         "test.txt:2: 'mode' needs width, height, left and top, or 'fails'"},
        {"display \\\\.\\DISPLAY1\ndevice\npath sideways\n",
         "test.txt:3: 'path' takes 'present', 'absent', 'source-fails' or 'target-fails'"},
        {"latency slow\n", "test.txt:1: 'latency' takes 'none', 'realistic', or read, write, "
                           "save or restore and milliseconds up to 600000"},
        {"display-config broken\n", "test.txt:1: 'display-config' takes only 'fails'"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // Each text is loaded under the name "test.txt", and the streamed text identifies the
        // failing case in the test output.
        EXPECT_FALSE(LoadScenario(c.Text, "test.txt", error)) << c.Text;
        EXPECT_EQ(error, c.Error) << c.Text;
    }
}

TEST_F(ScenarioTest, QuirksAdmitValuesOtherwiseRefused)
{
    struct Case
    {
        const char* Values;
        const char* Quirk;
    };
    const Case cases[] = {
        {"brightness 0 0 0", "zero-maximum"},    {"volume 0 0", "zero-maximum"},
        {"contrast 0 120 100", "above-maximum"}, {"green 300 255", "above-maximum"},
        {"default volume 101", "above-maximum"},
    };
    for (const auto& c : cases)
    {
        // Without the quirk the same lines must fail. Adding 'quirk <name>' on a following line of
        // the same monitor section must turn that into success, and the error is printed if it
        // still fails.
        const std::string plain = std::string("display \\\\.\\DISPLAY1\nmonitor\n") + c.Values;
        std::string error;
        EXPECT_FALSE(LoadScenario(plain, "test.txt", error)) << c.Values;
        EXPECT_TRUE(LoadScenario(plain + "\nquirk " + c.Quirk, "test.txt", error))
            << c.Values << ": " << error;
    }
}

TEST_F(ScenarioTest, ARefusedScenarioLeavesAnEmptyWorld)
{
    Load("display \\\\.\\DISPLAY1\nmonitor\n");
    ASSERT_EQ(MonitorCount(), 1);

    std::string error;
    // Preset 12 is outside 0 to 8, so this load fails after a good scenario was already in place.
    EXPECT_FALSE(LoadScenario("display \\\\.\\DISPLAY1\nmonitor\npreset 12\n", "x.txt", error));
    // A failed load does not keep the previous world: the monitor count drops to 0, the display
    // handle yields no physical-monitor count, and no adapters are enumerated.
    EXPECT_EQ(MonitorCount(), 0);
    Dword count = 7;
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(DisplayMonitorHandle(0), &count));
    EXPECT_FALSE(Sources().EnumerateAdapters().size());
}

TEST_F(ScenarioTest, LoadsFromAFileAndNamesItInErrors)
{
    // The file lives in the test temp directory and is written in binary mode, so its bytes are
    // exactly the "\n"-separated text shown.
    const std::string path = ::testing::TempDir() + "simulator_scenario_test.txt";
    {
        std::ofstream file(path, std::ios::binary);
        file << "display \\\\.\\DISPLAY1\n  monitor\n    brightness 0 40 100\n";
    }
    std::string error;
    ASSERT_TRUE(LoadScenarioFile(path, error)) << error;
    EXPECT_EQ(Monitor(0).Current.Brightness, 40u);

    {
        std::ofstream file(path, std::ios::binary);
        // Rewriting the same path replaces the good scenario with one whose third line lacks the
        // maximum.
        file << "display \\\\.\\DISPLAY1\n  monitor\n    contrast 0 40\n";
    }
    EXPECT_FALSE(LoadScenarioFile(path, error));
    // When loading from a file, the path takes the place of "test.txt" before the line number.
    EXPECT_EQ(error, path + ":3: 'contrast' needs minimum, current and maximum");
    std::remove(path.c_str());

    // Once the file is removed, the error carries no line number and the world is left empty, as
    // after any refused load.
    EXPECT_FALSE(LoadScenarioFile(path, error));
    EXPECT_EQ(error, path + ": cannot be read");
    EXPECT_EQ(MonitorCount(), 0);
}

} // namespace
} // namespace kelvora::simulator::testing
