#include "model/monitor_controls.h"

#include <gtest/gtest.h>

namespace kelvora
{
namespace
{

MonitorControls Record(std::int64_t number, std::u16string device, std::u16string devicePath)
{
    MonitorControls record;
    record.Number = number;
    record.Device = std::move(device);
    record.DevicePath = std::move(devicePath);
    return record;
}

class FindMonitorControlsTest : public ::testing::Test
{
  protected:
    // Index:                 number  device         device path
    MonitorControlsList list{Record(1, u"\\\\.\\D1", u""),                   // 0
                             Record(2, u"\\\\.\\D2", u"path-b"),             // 1
                             Record(3, u"\\\\.\\D3", u"path-a"),             // 2
                             Record(4, u"\\\\.\\D4", u"path-a"),             // 3
                             Record(2, u"", u""),                            // 4
                             Record(5, u"\\\\.\\D5\\Monitor10", u"path-c")}; // 5

    std::ptrdiff_t IndexOf(std::int64_t number, std::u16string_view path,
                           std::u16string_view device)
    {
        const MonitorControls* found = FindMonitorControls(list, number, path, device);
        return found ? found - list.data() : -1;
    }
};

TEST_F(FindMonitorControlsTest, KeysInOrderEachOverTheWholeList)
{
    struct Case
    {
        std::int64_t number;
        std::u16string path, device;
        std::ptrdiff_t expected;
    } const cases[] = {
        // A later path match wins over an earlier device or number match.
        {1, u"path-b", u"\\\\.\\D1", 1},
        // Two records of one path: the earlier.
        {0, u"path-a", u"", 2},
        // Path differing in case falls through to the device, then the number.
        {0, u"PATH-A", u"\\\\.\\D4", 3},
        {2, u"PATH-A", u"\\\\.\\d4", 1},
        // Empty keys match nothing, also not records with empty fields.
        {0, u"", u"", -1},
        {-1, u"", u"", -1},
        {0, u"", u"\\\\.\\D9", -1},
        {4, u"", u"", 3},
        // Names and paths match whole: Monitor1 is not Monitor10, path-c not path-c2.
        {0, u"", u"\\\\.\\D5\\Monitor1", -1},
        {0, u"", u"\\\\.\\D5\\Monitor10", 5},
        {0, u"path-c2", u"", -1},
        {0, u"path", u"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexOf(c.number, c.path, c.device), c.expected)
            << "number " << c.number << ", case " << (&c - cases);
}

TEST_F(FindMonitorControlsTest, EmptyListFindsNothing)
{
    list.clear();
    EXPECT_EQ(FindMonitorControls(list, 1, u"path-a", u"\\\\.\\D1"), nullptr);
}

} // namespace
} // namespace kelvora
