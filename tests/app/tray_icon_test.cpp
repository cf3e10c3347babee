/*
 * Tests the tray icon's picture, the search for an image inside an icon file, and the keeper that
 * adds the icon to the notification area. The picture test reads the 32-pixel, 32-bit image that
 * FindIconImage returns from TrayIconFile as a bitmap header, bottom-up colour rows and a one-bit
 * mask. It checks that image pixel by pixel against a grey monitor on a transparent background.
 * IconFile builds one-entry icon files with chosen header and entry fields, to show which ones
 * FindIconImage rejects. The keeper tests drive TrayIconKeeper with a fake that logs every call,
 * so each expected log fixes the order of adds, removals and timer starts and stops.
 */
#include "app/icon_file.h"
#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora
{
namespace
{

constexpr int Size = 32;
// The image starts with a 40-byte bitmap header, and its own first field is checked against this.
constexpr std::size_t HeaderSize = 40;
// Four bytes per pixel, in blue, green, red, alpha order as PixelAt reads them: 32 × 32 × 4 = 4096
// bytes.
constexpr std::size_t ColourBytes = Size * Size * 4;
// Mask rows are padded to four bytes; 32 one-bit pixels fill exactly 4, so the mask is 32 × 4 =
// 128 bytes.
constexpr std::size_t MaskBytes = Size * 4; // one bit per pixel, rows of 4 bytes

// Little-endian: bytes are taken from the last to the first, each shifted in below the ones
// before, so bytes 28 01 with a count of 2 read as 0x0128 = 296.
std::uint32_t Read(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[at + i];
    return value;
}

struct Pixel
{
    int Red, Green, Blue, Alpha;
    bool Opaque() const { return Alpha == 255; }
    bool Grey() const { return Red == Green && Green == Blue; }
};

// Rows are stored bottom first; x and y count from the top-left corner.
Pixel PixelAt(std::span<const std::uint8_t> image, int x, int y)
{
    // The top row is stored last: y = 0 gives stored row 31, so at = 40 + (31 × 32 + x) × 4.
    const std::size_t at = HeaderSize + (static_cast<std::size_t>(Size - 1 - y) * Size + x) * 4;
    return {image[at + 2], image[at + 1], image[at], image[at + 3]};
}

bool MaskBit(std::span<const std::uint8_t> image, int x, int y)
{
    // Mask rows are also bottom first, and the most significant bit is the leftmost pixel, so x =
    // 9 reads bit 6 of the row's second byte.
    const std::size_t row = HeaderSize + ColourBytes + static_cast<std::size_t>(Size - 1 - y) * 4;
    return (image[row + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

TEST(TrayIconPicture, IsAMonitorOnATransparentBackground)
{
    const auto image = FindIconImage(TrayIconFile(), Size, 32);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->size(), HeaderSize + ColourBytes + MaskBytes);
    // Offsets 0, 4, 8 and 14 of the header hold its size, the width, the height and the bits per
    // pixel.
    EXPECT_EQ(Read(*image, 0, 4), HeaderSize);
    EXPECT_EQ(Read(*image, 4, 4), 32u);
    EXPECT_EQ(Read(*image, 8, 4), 64u) << "colour rows and mask rows together";
    EXPECT_EQ(Read(*image, 14, 2), 32u);

    // Reference greys come from the image itself, so the loop below checks shape and how the
    // shades relate, not exact levels.
    const Pixel outline = PixelAt(*image, 0, 4);
    const Pixel chin = PixelAt(*image, 15, 24);
    const Pixel standOutline = PixelAt(*image, 6, 26);
    const Pixel stand = PixelAt(*image, 15, 25);
    EXPECT_TRUE(outline.Opaque() && outline.Grey() && outline.Red > 64 && outline.Red < 192)
        << "a mid-grey outline";
    EXPECT_TRUE(chin.Opaque() && chin.Grey() && chin.Red < outline.Red) << "a darker chin";
    EXPECT_TRUE(stand.Opaque() && stand.Grey() && stand.Red > standOutline.Red && stand.Red < 255)
        << "a light-grey stand inside a darker outline";

    for (int y = 0; y < Size; ++y)
    {
        for (int x = 0; x < Size; ++x)
        {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            const Pixel p = PixelAt(*image, x, y);
            // The screen fills rows 4 to 24 across the full width; the stand fills rows 25 to 27
            // between columns 6 and 25.
            const bool screen = y >= 4 && y <= 24;
            const bool standArea = y >= 25 && y <= 27 && x >= 6 && x <= 25;
            // Every pixel, background included, must be transparent in the mask exactly when its
            // alpha is zero.
            EXPECT_EQ(MaskBit(*image, x, y), p.Alpha == 0) << "mask and alpha disagree";
            if (!screen && !standArea)
            {
                EXPECT_EQ(p.Alpha, 0);
                continue;
            }
            ASSERT_TRUE(p.Opaque() && p.Grey());
            // Row 24 is tested first, so the chin colour holds even in the edge columns that would
            // otherwise be outline.
            if (y == 24)
                EXPECT_EQ(p.Red, chin.Red);
            else if (screen && (y == 4 || x == 0 || x == Size - 1))
                EXPECT_EQ(p.Red, outline.Red);
            else if (screen)
                EXPECT_EQ(p.Red, 255) << "white screen";
            else if (y == 27 || x == 6 || x == 25)
                EXPECT_EQ(p.Red, standOutline.Red);
            else
                EXPECT_EQ(p.Red, stand.Red);
        }
    }
}

// A file with one directory entry and `imageSize` bytes of image after the entry.
std::vector<std::uint8_t> IconFile(std::uint8_t width, std::uint8_t height, std::uint16_t depth,
                                   std::uint32_t declaredSize, std::uint32_t offset,
                                   std::size_t imageSize, std::uint16_t type = 1,
                                   std::uint16_t count = 1)
{
    std::vector<std::uint8_t> file;
    // Writes the low `bytes` bytes of value, least significant first.
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // A six-byte file header of a reserved zero, the type (1 for an icon, 2 for a cursor) and the
    // entry count.
    put(0, 2);
    put(type, 2);
    put(count, 2);
    // The sixteen-byte entry is the width, the height, two zero bytes, one plane, the bit count,
    // the byte size and the offset, so the image bytes begin at 6 + 16 = 22.
    put(width, 1);
    put(height, 1);
    put(0, 2);
    put(1, 2);
    put(depth, 2);
    put(declaredSize, 4);
    put(offset, 4);
    file.resize(file.size() + imageSize, 0xAB);
    return file;
}

TEST(FindIconImage, FindsOnlyAWholeImageOfTheWantedKind)
{
    struct Case
    {
        std::string Name;
        std::vector<std::uint8_t> File;
        int Pixels;
        bool Found;
    };
    // A width or height byte of 0 stands for 256. The failing files declare 100 bytes with only 99
    // present, an offset past the end, an offset plus size that wraps past 32 bits, a size below a
    // 40-byte header, or 400 entries in a 22-byte file.
    const std::vector<Case> cases{
        {"Matching", IconFile(32, 32, 32, 100, 22, 100), 32, true},
        {"ZeroMeans256", IconFile(0, 0, 32, 100, 22, 100), 256, true},
        {"ZeroIsNot32", IconFile(0, 0, 32, 100, 22, 100), 32, false},
        {"OtherSize", IconFile(16, 16, 32, 100, 22, 100), 32, false},
        {"OtherDepth", IconFile(32, 32, 8, 100, 22, 100), 32, false},
        {"CursorFile", IconFile(32, 32, 32, 100, 22, 100, 2), 32, false},
        {"ImageCutShort", IconFile(32, 32, 32, 100, 22, 99), 32, false},
        {"OffsetPastTheEnd", IconFile(32, 32, 32, 40, 5000, 100), 32, false},
        {"SizeWrapsAround", IconFile(32, 32, 32, 0xFFFFFFF0u, 40, 100), 32, false},
        {"TooSmallForAHeader", IconFile(32, 32, 32, 39, 22, 100), 32, false},
        {"MoreEntriesThanBytes", IconFile(32, 32, 32, 100, 22, 0, 1, 400), 32, false},
        {"Empty", {}, 32, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const auto image = FindIconImage(c.File, c.Pixels, 32);
        ASSERT_EQ(image.has_value(), c.Found);
        if (image)
        {
            // The found image is a view into the file itself, starting at the entry's offset of
            // 22.
            EXPECT_EQ(image->data(), c.File.data() + 22);
            EXPECT_EQ(image->size(), 100u);
        }
    }
}

// A notification area that refuses the first `Refusals` adds and logs every call, in order.
class FakeNotificationArea final : public TrayIconPlatform
{
  public:
    explicit FakeNotificationArea(int refusals) : refusals_(refusals) {}

    std::string Log;
    int Adds = 0;
    bool TimerRunning = false;

    bool AddIcon() override
    {
        ++Adds;
        // Adds numbered 1 up to `refusals` fail; with 3 refusals the fourth add is the first to
        // succeed.
        const bool added = Adds > refusals_;
        Log += added ? "add " : "refused ";
        return added;
    }
    void RemoveIcon() override { Log += "remove "; }
    void StartRetryTimer() override
    {
        // The keeper must stop the timer before starting it again; a second start fails the test.
        EXPECT_FALSE(TimerRunning) << "a second timer";
        TimerRunning = true;
        Log += "start ";
    }
    void StopRetryTimer() override
    {
        EXPECT_TRUE(TimerRunning) << "stopped a timer that was not running";
        TimerRunning = false;
        Log += "stop ";
    }

  private:
    int refusals_;
};

// Every tick of the timer, as long as it runs, at most `limit` of them.
void RunTimer(TrayIconKeeper& keeper, FakeNotificationArea& area, int limit)
{
    // The loop stops as soon as the keeper stops the timer, so the adds counted afterwards show
    // how many retries the keeper asked for.
    for (int tick = 0; tick < limit && area.TimerRunning; ++tick)
        keeper.Retry();
}

TEST(TrayIconKeeper, AddedAtOnceUsesNoTimerAndIsRemovedAtShutdown)
{
    FakeNotificationArea area(0);
    TrayIconKeeper keeper(area);
    keeper.Add();
    EXPECT_EQ(area.Log, "add ");
    keeper.Retry(); // a tick that was queued before the icon came
    EXPECT_EQ(area.Log, "add ");
    keeper.Remove();
    EXPECT_EQ(area.Log, "add remove ");
}

// At log-on the notification area refuses, or does not answer in time, before it takes the icon.
// An add that timed out may have added the icon after all, so each retry removes it first.
TEST(TrayIconKeeper, RefusedAddsAreRetriedOnATimerUntilTheIconComes)
{
    FakeNotificationArea area(3);
    TrayIconKeeper keeper(area);
    keeper.Add();
    EXPECT_EQ(area.Log, "refused start ");
    RunTimer(keeper, area, 1000);
    EXPECT_EQ(area.Log, "refused start remove refused remove refused remove add stop ");
    EXPECT_FALSE(area.TimerRunning) << "an idle program with its icon polls nothing";
    keeper.Retry(); // a tick queued before the timer stopped
    EXPECT_EQ(area.Adds, 4);
    keeper.Remove();
    EXPECT_EQ(area.Log, "refused start remove refused remove refused remove add stop remove ");
}

TEST(TrayIconKeeper, RetriesEndAfterTwoMinutes)
{
    // Only the product is pinned, so the test holds however the two minutes are split into ticks.
    static_assert(TrayIconKeeper::RetryMilliseconds * TrayIconKeeper::MostRetries == 120000);
    FakeNotificationArea area(1000);
    TrayIconKeeper keeper(area);
    keeper.Add();
    RunTimer(keeper, area, 1000);
    // One add from Add, then one per retry until MostRetries is reached, after which the keeper
    // stops the timer itself.
    EXPECT_EQ(area.Adds, 1 + TrayIconKeeper::MostRetries);
    EXPECT_FALSE(area.TimerRunning);
    keeper.Retry();
    EXPECT_EQ(area.Adds, 1 + TrayIconKeeper::MostRetries);
}

// A taskbar created again while the retries run, or after they ended, starts them afresh.
TEST(TrayIconKeeper, ARecreatedTaskbarStartsTheRetriesAgain)
{
    FakeNotificationArea area(1000);
    TrayIconKeeper keeper(area);
    keeper.Add();
    RunTimer(keeper, area, 10);
    keeper.Add();
    RunTimer(keeper, area, 1000);
    // The first Add and 10 retries, then a second Add whose retry count starts from zero and runs
    // the full MostRetries.
    EXPECT_EQ(area.Adds, 1 + 10 + 1 + TrayIconKeeper::MostRetries);
    keeper.Add();
    EXPECT_TRUE(area.TimerRunning);
}

// The add timed out but may have added the icon: shutdown removes it and stops the timer.
TEST(TrayIconKeeper, ShutdownRemovesTheIconWhateverTheAddReported)
{
    FakeNotificationArea area(1000);
    TrayIconKeeper keeper(area);
    keeper.Add();
    keeper.Remove();
    // Remove stops the running timer before removing the icon, even though no add succeeded.
    EXPECT_EQ(area.Log, "refused start stop remove ");
    EXPECT_FALSE(area.TimerRunning);
    keeper.Remove();
    EXPECT_EQ(area.Log, "refused start stop remove ") << "nothing was added since";
}

} // namespace
} // namespace kelvora
