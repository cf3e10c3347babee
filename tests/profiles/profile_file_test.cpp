/*
 * Tests the profile file format and its storage on disk. ProfileText writes records byte for byte
 * in a fixed member order, and ParseProfile reads them back. Parsing coerces member types, clamps
 * integers, decodes UTF-8 and rejects malformed documents, record lists over 1024 or nesting over
 * 64, always leaving the caller's list untouched on failure. SaveProfile and LoadProfile carry the
 * same text through files, refusing anything over 1 MiB. Saves go through a temporary file named
 * by TemporaryPathBeside, so a failed or refused save leaves the existing file as it was. Sentinel
 * fills a list before each failing call, so the test can prove it stayed unchanged.
 */
#include "profiles/path_text.h"
#include "profiles/profile_file.h"

#include "profile_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace kelvora
{
namespace
{

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadGolden;
using testing::TemporaryFolder;
using testing::WriteBytes;

// The int64 extremes that out-of-range numbers clamp to.
constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Smallest = std::numeric_limits<std::int64_t>::min();

// The record of the one-monitor golden file.
MonitorControls ExampleRecord()
{
    MonitorControls record;
    record.Number = 1;
    record.Name = u"QX2710 (Generic PnP Monitor)";
    record.Description = u"Generic PnP Monitor (0, 0 2560 x 1440)";
    record.Device = u"\\\\.\\DISPLAY1\\Monitor0";
    record.DevicePath =
        u"\\\\?\\DISPLAY#ABC1234#5&1a2b3c4d&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    record.MaxBrightness = 100;
    record.Brightness = 70;
    record.MaxContrast = 100;
    record.Contrast = 75;
    record.Temperature = 3;
    record.MaxRed = record.MaxGreen = record.MaxBlue = 100;
    record.Red = record.Green = record.Blue = 50;
    record.MaxVolume = 100;
    record.Volume = 30;
    record.Input = 15;
    return record;
}

// Every escape and encoding case of the writer, and the extremes of the integers.
MonitorControls EscapesRecord()
{
    MonitorControls record;
    // _Get and _Set are written and read like any other member.
    record.PendingGet = 511;
    record.PendingSet = 3;
    record.Number = 2;
    record.Name = u"Left \"Desk\"\tA\\B";
    // The NUL is appended separately because a literal's embedded NUL would end the text at
    // construction.
    record.Description = std::u16string(u"\x01\b\f\n\r\x1f/") + u'\0';
    record.Device = u"\u00C9cran \u20AC \u007F \u0080 \uFFFF";
    // Besides a valid pair, the path holds a lone high half, a lone low half, a low half before a
    // high one, and a high half at the very end, none of which form a pair.
    record.DevicePath = u"sun \U0001F506 high ";
    record.DevicePath += char16_t(0xD800);
    record.DevicePath += u" low ";
    record.DevicePath += char16_t(0xDC00);
    record.DevicePath += u" swapped ";
    record.DevicePath += char16_t(0xDD06);
    record.DevicePath += char16_t(0xD83D);
    record.DevicePath += u" end ";
    record.DevicePath += char16_t(0xD83D);
    record.MinBrightness = -1;
    record.MaxBrightness = Largest;
    record.Brightness = Smallest;
    record.MinContrast = 10;
    record.MaxContrast = 90;
    record.Contrast = 45;
    record.Temperature = 0;
    record.Reset = 1;
    record.MaxRed = 255;
    record.Red = 12;
    record.MaxGreen = 254;
    record.Green = 13;
    record.MaxBlue = 253;
    record.Blue = 14;
    record.MaxVolume = 80;
    record.Volume = -1;
    record.Input = 17;
    return record;
}

// A list that a failed load must leave as it is.
MonitorControlsList Sentinel()
{
    // Number 99 and the name "unchanged" make any change to the list visible in a comparison.
    MonitorControls record;
    record.Number = 99;
    record.Name = u"unchanged";
    return {record};
}

// This array fixes the member order of every written file; changing ProfileMemberOrder changes all
// golden files.
TEST(ProfileMemberOrderTest, HashTableGivesTheOrderOfProfileFiles)
{
    const std::array<std::string_view, ProfileMemberCount> fileOrder{
        "Green",       "MinBrightness", "_Set",        "MaxContrast", "Input",     "Name",
        "Red",         "MaxBrightness", "Device",      "Volume",      "Blue",      "DevicePath",
        "Description", "MaxGreen",      "Contrast",    "Number",      "MaxRed",    "Reset",
        "Brightness",  "Temperature",   "MinContrast", "_Get",        "MaxVolume", "MaxBlue"};
    EXPECT_EQ(ProfileMemberOrder(), fileOrder);
}

struct GoldenCase
{
    const char* file;
    MonitorControlsList list;
};

// two_monitors pairs the escape record with a default record, so default values are written too.
std::vector<GoldenCase> GoldenCases()
{
    return {
        {"empty.kvpf", {}},
        {"one_monitor.kvpf", {ExampleRecord()}},
        {"two_monitors.kvpf", {EscapesRecord(), MonitorControls{}}},
    };
}

// ReadGolden supplies the expected bytes from files kept beside the tests.
TEST(ProfileTextTest, WritesTheGoldenFilesByteForByte)
{
    for (const auto& c : GoldenCases())
        EXPECT_EQ(ProfileText(c.list), ReadGolden(c.file)) << c.file;
}

TEST(ParseProfileTest, ReadsTheGoldenFilesBack)
{
    for (const auto& c : GoldenCases())
    {
        // Starting from Sentinel checks that a parse replaces the list rather than appending to
        // it.
        MonitorControlsList list = Sentinel();
        EXPECT_TRUE(ParseProfile(ReadGolden(c.file), list)) << c.file;
        EXPECT_EQ(list, c.list) << c.file;
    }
}

// Each string must read back as the same code units, including lone surrogate halves. Description
// doubles the text, so the last row becomes DC00 D800 DC00 D800, whose middle D800 DC00 is a valid
// pair and must still come back as two separate halves.
TEST(ProfileTextTest, StringsRoundTrip)
{
    const std::u16string cases[] = {
        u"",
        u"\"quoted\" and \\back\\slashes\\",
        u"tab\there, newline\nthere, \r\b\f",
        std::u16string(u"\x01\x02\x1e\x1f\x7f") + u'\0' + u"after zero",
        u"/slash/ and non-ASCII: \u00E4\u00DF\u0416\u4E2D\uFFFD\uFEFF",
        u"above U+FFFF: \U0001F506\U0001F569\U0010FFFF\U00010000",
        std::u16string(u"lone ") + char16_t(0xDBFF) + u" and " + char16_t(0xDFFF),
        std::u16string(u"pair split by the end: ") + char16_t(0xD83D),
        std::u16string(1, char16_t(0xDC00)) + char16_t(0xD800),
    };
    for (const auto& text : cases)
    {
        MonitorControls record;
        record.Name = text;
        record.Description = text + text;
        MonitorControlsList list;
        ASSERT_TRUE(ParseProfile(ProfileText({record}), list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], record) << "case " << (&text - cases);
    }
}

TEST(ProfileTextTest, EscapesAndEncodesEachCodeUnit)
{
    struct Case
    {
        std::u16string text;
        std::string written;
    } const cases[] = {
        {u"\"\\/", "\\\"\\\\/"},
        {u"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {u"\x01\x1a\x1f", "\\u0001\\u001a\\u001f"},
        {u"\x7f\u00e9\u20ac", "\x7f\xc3\xa9\xe2\x82\xac"},
        {u"\U0001F506", "\xf0\x9f\x94\x86"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", "\xed\xa0\xbdx"},
    };
    for (const auto& c : cases)
    {
        MonitorControls record;
        record.Name = c.text;
        const std::string text = ProfileText({record});
        // Member names are padded to one width: the quoted "Name" takes 6 columns plus 9 spaces,
        // the 15 columns of the quoted "MinBrightness".
        EXPECT_NE(text.find("\"Name\"         : \"" + c.written + "\","), std::string::npos)
            << c.written;
    }
}

// Bytes inside a string member and what the reader makes of them.
TEST(ParseProfileTest, DecodesUtf8)
{
    // Truncated sequences, stray continuation bytes, an F8 lead, a code point above U+10FFFF from
    // F4 90 80 80, and the overlong F0 8F BF BF each become a single space.
    struct Case
    {
        std::string bytes;
        std::u16string text;
    } const cases[] = {
        {"\xc3\xa9\xe2\x82\xac", u"\u00e9\u20ac"},
        {"\xf0\x9f\x94\x86", u"\U0001F506"},
        // A pair written as two three-byte halves reads back as the same pair.
        {"\xed\xa0\xbd\xed\xb4\x86", u"\U0001F506"},
        // Invalid bytes read as one space together with the continuation bytes after them.
        {"a\x80\x80z", u"a z"},
        {"a\xff\x80z", u"a z"},
        {"\xf8\x88\x80\x80\x80z", u" z"},
        {"\xc3z", u" z"},
        {"\xe2\x82z", u" z"},
        {"\xc3\xa9\xa9z", u"\u00e9 z"},
        {"\xf4\x90\x80\x80", u" "},
        {"\xf0\x8f\xbf\xbf", u" "},
    };
    for (const auto& c : cases)
    {
        MonitorControlsList list;
        ASSERT_TRUE(ParseProfile("[{\"Name\": \"" + c.bytes + "\"}]", list)) << c.bytes;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Name, c.text) << c.bytes;
    }
}

// Nested(3) is "[[[]]]".
std::string Nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Each row breaks the grammar: a byte-order mark, trailing text, stray commas, unquoted keys, bad
// escapes, raw control characters in a string, a leading zero, non-standard numbers and words, \v,
// \f or a no-break space as whitespace, or nesting too deep. Nested(65) is 65 levels, and a
// record's value of Nested(63) sits at 2 + 63 = 65; DocumentShapes shows 64 levels parse.
TEST(ParseProfileTest, RejectsInvalidDocumentsAndLeavesTheListAlone)
{
    const std::string cases[] = {
        "",
        " \r\n\t",
        "\xef\xbb\xbf[]",
        "[] x",
        "[]]",
        "[][]",
        "[",
        "[{]",
        "[{}",
        "[1,]",
        "[,1]",
        "[1 2]",
        "[{\"Name\":1,}]",
        "[{\"Name\" 1}]",
        "[{Name:1}]",
        "[{1:2}]",
        "[{\"Name\"}]",
        "[\"\\x\"]",
        "[\"\\u12g4\"]",
        "[\"\\u12\"]",
        "[\"\\U0041\"]",
        "[\"\\'\"]",
        "[\"open]",
        "[\"a\tb\"]",
        "[\"a\nb\"]",
        std::string("[\"a") + '\0' + "b\"]",
        "[01]",
        "[-]",
        "[-a]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[1e+]",
        "[+1]",
        "[0x10]",
        "[Infinity]",
        "[NaN]",
        "[tru]",
        "[True]",
        "[nul]",
        "[\v]",
        "[\f]",
        "\xc2\xa0[]",
        std::string("[]\0", 3),
        "'[]'",
        Nested(65),
        "[{\"Name\": " + Nested(63) + "}]",
    };
    for (const auto& bytes : cases)
    {
        MonitorControlsList list = Sentinel();
        EXPECT_FALSE(ParseProfile(bytes, list)) << '"' << bytes << '"';
        EXPECT_EQ(list, Sentinel()) << '"' << bytes << '"';
    }
}

// A root list of n copies of an element.
std::string ListOf(std::size_t count, const std::string& element)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : ",") + element;
    return text + "]";
}

// A profile never lists more monitors than a desk could have; a longer list is not a profile,
// and building it would take memory and time without bound.
TEST(ParseProfileTest, AListOfMoreThan1024RecordsIsUnreadable)
{
    struct Case
    {
        std::size_t count;
        std::string element;
        bool loads;
    } const cases[] = {
        {1024, "{}", true}, {1024, "0", true},    {1025, "{}", false},
        {1025, "0", false}, {200000, "0", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " x " + c.element);
        MonitorControlsList list = Sentinel();
        // Elements that are not objects still count as records, so 1024 zeros give 1024 default
        // records.
        EXPECT_EQ(ParseProfile(ListOf(c.count, c.element), list), c.loads);
        EXPECT_EQ(list, c.loads ? MonitorControlsList(c.count) : Sentinel());
    }
    // Only the records count: arrays inside a record are ignored values, whatever their length.
    MonitorControlsList list;
    // An unknown member's array of 2000 values is skipped, and the record count stays 1.
    EXPECT_TRUE(ParseProfile("[{\"Unknown\": " + ListOf(2000, "0") + "}]", list));
    EXPECT_EQ(list.size(), 1u);
}

TEST(ParseProfileTest, DocumentShapes)
{
    MonitorControls brightness2;
    brightness2.Brightness = 2;
    MonitorControls setKept;
    setKept.PendingSet = 7;
    setKept.PendingGet = 3;
    setKept.Reset = 1;
    struct Case
    {
        std::string bytes;
        MonitorControlsList expected;
    } const cases[] = {
        {"[]", {}},
        {" \t\r\n[ \t\r\n] \t\r\n", {}},
        // A valid root that is not an array empties the list.
        {"{}", {}},
        {"{\"Brightness\": 5}", {}},
        {"7", {}},
        {"\"text\"", {}},
        {"null", {}},
        // Invalid bytes read as spaces, which are whitespace between tokens.
        {"[\x80]", {}},
        {"[7, [1,2], {}, null, \"x\"]", MonitorControlsList(5)},
        {"[{\"Brightness\": 1, \"Brightness\": 2}]", {brightness2}},
        {"[{\"brightness\": 9, \"BRIGHTNESS\": 9, \" Brightness\": 9, \"Brightness\": 2}]",
         {brightness2}},
        {"[{\"Unknown\": {\"Brightness\": 9}, \"Brightness\": 2, \"x\": [1, {\"y\": []}]}]",
         {brightness2}},
        {"[{\"_Set\": 7, \"_Get\": 3, \"Reset\": 1}]", {setKept}},
        {"[{\"\\u0042rightness\": 2}]", {brightness2}},
        {"[" + Nested(63) + "]", MonitorControlsList(1)},
    };
    for (const auto& c : cases)
    {
        MonitorControlsList list = Sentinel();
        EXPECT_TRUE(ParseProfile(c.bytes, list)) << c.bytes;
        EXPECT_EQ(list, c.expected) << c.bytes;
    }
}

// Numbers are cut toward zero after the exponent is applied, so "2.5E+1" gives 25 and "7e-1" gives
// 0. Anything beyond the int64 range clamps to Largest or Smallest. true reads as 1; false, null,
// strings, arrays and objects read as 0.
TEST(ParseProfileTest, CoercesMemberTypes)
{
    struct IntegerCase
    {
        std::string value;
        std::int64_t expected;
    } const integers[] = {
        {"70", 70},
        {"-1", -1},
        {"-0", 0},
        {"70.9", 70},
        {"-2.5", -2},
        {"-0.9", 0},
        {"1e2", 100},
        {"2.5E+1", 25},
        {"7e-1", 0},
        {"true", 1},
        {"false", 0},
        {"null", 0},
        {"\"70\"", 0},
        {"[70]", 0},
        {"{\"Brightness\": 70}", 0},
        {"9223372036854775807", Largest},
        {"-9223372036854775808", Smallest},
        {"9223372036854775808", Largest},
        {"-9223372036854775809", Smallest},
        {"123456789012345678901234567890", Largest},
        {"9223372036854775808.0", Largest}, // 2^63 as a float: just out of range
        {"-9223372036854775808.0", Smallest},
        {"9.3e18", Largest},
        {"-9.3e18", Smallest},
        {"1e300", Largest},
        {"-1e300", Smallest},
        {"1e400", Largest},
        {"-1e400", Smallest},
        {"1e-400", 0},
        {"-1e-400", 0},
        {"1e99999999999999999999", Largest},
        {"0.0000e99999999999999999999", 0},
    };
    for (const auto& c : integers)
    {
        MonitorControlsList list;
        ASSERT_TRUE(ParseProfile("[{\"Brightness\": " + c.value + "}]", list)) << c.value;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Brightness, c.expected) << c.value;
    }

    struct StringCase
    {
        std::string value;
        std::u16string expected;
    } const strings[] = {
        {"\"x\\/y\"", u"x/y"},
        {"\"\\u00e9\\u00C9\"", u"\u00e9\u00c9"},
        {"5", u""},
        {"null", u""},
        {"true", u""},
        {"[\"x\"]", u""},
        {"{\"Name\": \"x\"}", u""},
    };
    for (const auto& c : strings)
    {
        MonitorControlsList list;
        // "old" comes first, so a later value that is not a string must empty the name rather than
        // keep it.
        ASSERT_TRUE(ParseProfile("[{\"Name\": \"old\", \"Name\": " + c.value + "}]", list))
            << c.value;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Name, c.expected) << c.value;
    }
}

// Each test gets its own temporary folder.
class ProfileFileTest : public ::testing::Test
{
  protected:
    // Its names show that no temporary file of a save stays behind.
    TemporaryFolder folder;
};

TEST_F(ProfileFileTest, SaveWritesTheProfileTextAndLoadReadsItBack)
{
    const MonitorControlsList saved{EscapesRecord(), ExampleRecord(), MonitorControls{}};
    const std::u16string path = folder.Text(u"evening.kvpf");
    // folder.Names() afterwards shows that only the profile remains.
    ASSERT_TRUE(SaveProfile(saved, path));
    EXPECT_EQ(ReadBytes(folder.Native(u"evening.kvpf")), ProfileText(saved));
    MonitorControlsList loaded = Sentinel();
    ASSERT_TRUE(LoadProfile(loaded, path));
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(folder.Names(), std::vector<std::u16string>{u"evening.kvpf"});
}

// The 100000-byte file becomes exactly "[]", so no old bytes remain past the new end.
TEST_F(ProfileFileTest, SaveReplacesALongerFileCompletely)
{
    WriteBytes(folder.Native(u"p.kvpf"), std::string(100000, 'x'));
    ASSERT_TRUE(SaveProfile({}, folder.Text(u"p.kvpf")));
    EXPECT_EQ(ReadBytes(folder.Native(u"p.kvpf")), "[]");
    EXPECT_EQ(folder.Names(), std::vector<std::u16string>{u"p.kvpf"});
}

// The three saves fail because the parent folder is missing, the target is a folder, or the path
// is empty. Each leaves no file behind, and the existing folder and its contents stay as they
// were.
TEST_F(ProfileFileTest, FailedSaveLeavesNoTraceAndNoDamage)
{
    fs::create_directory(folder.Native(u"taken.kvpf"));
    WriteBytes(folder.Native(u"taken.kvpf") / "inside", "kept");
    const MonitorControlsList list{ExampleRecord()};
    EXPECT_FALSE(SaveProfile(list, folder.Text(u"missing\\p.kvpf")));
    EXPECT_FALSE(SaveProfile(list, folder.Text(u"taken.kvpf")));
    EXPECT_FALSE(SaveProfile(list, u""));
    EXPECT_EQ(folder.Names(), std::vector<std::u16string>{u"taken.kvpf"});
    EXPECT_TRUE(fs::is_directory(folder.Native(u"taken.kvpf")));
    EXPECT_EQ(ReadBytes(folder.Native(u"taken.kvpf") / "inside"), "kept");
}

#ifdef _WIN32
// A file held open without delete sharing cannot be replaced; the old content must survive.
TEST_F(ProfileFileTest, SaveOverALockedProfileKeepsTheOldOne)
{
    WriteBytes(folder.Native(u"p.kvpf"), "old");
    {
        std::ifstream holder(folder.Native(u"p.kvpf"));
        ASSERT_TRUE(holder.is_open());
        EXPECT_FALSE(SaveProfile({ExampleRecord()}, folder.Text(u"p.kvpf")));
    }
    EXPECT_EQ(ReadBytes(folder.Native(u"p.kvpf")), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::u16string>{u"p.kvpf"});
}
#endif

// The size is checked before anything is read: a file beyond 1 MiB is unreadable like a
// malformed one. The largest profile of real use, 1000 records of about 800 bytes, loads.
TEST_F(ProfileFileTest, AFileLargerThanOneMebibyteIsUnreadable)
{
    // The size checked is that of the whole file; the rows pad the one-record text with trailing
    // spaces, which stay valid, so only the length decides.
    constexpr std::size_t Limit = 1024 * 1024;
    const MonitorControlsList one{ExampleRecord()};
    const std::string text = ProfileText(one);
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
    } const cases[] = {
        {"exactly 1 MiB", text + std::string(Limit - text.size(), ' '), true},
        {"one byte more", text + std::string(Limit + 1 - text.size(), ' '), false},
        {"8 MiB", text + std::string(8 * Limit, ' '), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(folder.Native(u"big.kvpf"), c.bytes);
        MonitorControlsList list = Sentinel();
        EXPECT_EQ(LoadProfile(list, folder.Text(u"big.kvpf")), c.loads);
        EXPECT_EQ(list, c.loads ? one : Sentinel());
    }

    // A thousand records of the example take over 3/4 MiB, yet still load.
    MonitorControlsList thousand;
    for (std::int64_t number = 1; number <= 1000; ++number)
    {
        MonitorControls record = ExampleRecord();
        record.Number = number;
        thousand.push_back(record);
    }
    ASSERT_TRUE(SaveProfile(thousand, folder.Text(u"desk.kvpf")));
    ASSERT_GT(fs::file_size(folder.Native(u"desk.kvpf")), Limit * 3 / 4);
    MonitorControlsList loaded;
    ASSERT_TRUE(LoadProfile(loaded, folder.Text(u"desk.kvpf")));
    EXPECT_EQ(loaded, thousand);
}

// A save writes only what a load accepts: a list grown past the bounds by a monitor that the
// loaded profile lacked, or text grown by the members a record lacked, would otherwise replace
// the user's profile with a file that never loads again.
TEST_F(ProfileFileTest, ASaveBeyondWhatALoadAcceptsKeepsTheExistingFile)
{
    // Records numbered 1 to count.
    const auto records = [](std::size_t count) {
        MonitorControlsList list(count);
        for (std::size_t i = 0; i < count; ++i)
            list[i].Number = static_cast<std::int64_t>(i + 1);
        return list;
    };
    // One record whose text is exactly size bytes long.
    const auto recordOfSize = [](std::size_t size) {
        MonitorControlsList list(1);
        list[0].Name = std::u16string(size - ProfileText(list).size(), u'n');
        return list;
    };
    struct Case
    {
        const char* name;
        MonitorControlsList list;
        bool saved;
    } const cases[] = {
        {"1024 records", records(MaxProfileRecords), true},
        {"1025 records", records(MaxProfileRecords + 1), false},
        {"exactly 1 MiB", recordOfSize(MaxProfileBytes), true},
        {"one byte more", recordOfSize(MaxProfileBytes + 1), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An existing valid profile that a refused save must leave loading as an empty list.
        WriteBytes(folder.Native(u"p.kvpf"), "[]");
        EXPECT_EQ(SaveProfile(c.list, folder.Text(u"p.kvpf")), c.saved);
        MonitorControlsList loaded = Sentinel();
        EXPECT_TRUE(LoadProfile(loaded, folder.Text(u"p.kvpf")));
        // Compared whole but not printed: a failure would print a mebibyte.
        EXPECT_TRUE(loaded == (c.saved ? c.list : MonitorControlsList{}))
            << loaded.size() << " records loaded";
        EXPECT_EQ(folder.Names(), std::vector<std::u16string>{u"p.kvpf"});

        // With no file present, a refused save must not create one either.
        fs::remove(folder.Native(u"p.kvpf"));
        EXPECT_EQ(SaveProfile(c.list, folder.Text(u"p.kvpf")), c.saved);
        EXPECT_EQ(folder.Names().size(), c.saved ? 1u : 0u) << "a refused save writes no file";
    }
}

// A save's temporary file lies beside the profile under a short name of its own, however long
// the folder or the profile's name: the folder's own length is all the name has to fit.
TEST(TemporaryPathBesideTest, SameFolderShortName)
{
    const std::u16string longFolder = u"\\\\?\\C:\\" + std::u16string(300, u'f') + u"\\";
    // The temporary file is "~kv", the owner in unpadded lowercase hex, "-", the serial the same
    // way, then ".tmp", placed beside the profile with its separator kept. For example, owner
    // 0x1a4 and serial 0 give "~kv1a4-0.tmp".
    struct Case
    {
        std::u16string path;
        std::uint32_t owner, serial;
        std::u16string temporary;
    } const cases[] = {
        {u"C:\\p\\evening.kvpf", 0x1a4, 0, u"C:\\p\\~kv1a4-0.tmp"},
        {u"C:/p/evening.kvpf", 7, 0x10, u"C:/p/~kv7-10.tmp"},
        {u"evening.kvpf", 0xffffffff, 0xabcdef01, u"~kvffffffff-abcdef01.tmp"},
        {longFolder + std::u16string(250, u'n') + u".kvpf", 1, 2, longFolder + u"~kv1-2.tmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemporaryPathBeside(c.path, c.owner, c.serial), c.temporary);
}

// A truncated document, a missing file, a folder and an empty path all fail without touching the
// list.
TEST_F(ProfileFileTest, FailedLoadLeavesTheListAlone)
{
    WriteBytes(folder.Native(u"bad.kvpf"), "[{\"Number\": 1},");
    fs::create_directory(folder.Native(u"folder.kvpf"));
    for (const std::u16string& path : {folder.Text(u"bad.kvpf"), folder.Text(u"missing.kvpf"),
                                       folder.Text(u"folder.kvpf"), std::u16string()})
    {
        MonitorControlsList list = Sentinel();
        EXPECT_FALSE(LoadProfile(list, path));
        EXPECT_EQ(list, Sentinel());
    }
}

} // namespace
} // namespace kelvora
