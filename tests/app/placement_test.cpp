#include "app/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace kelvora
{
namespace
{

// Distances from the window rectangle in to the visible frame, as a window with invisible
// resize borders has them.
struct Margins
{
    int Left, Top, Right, Bottom;
};

constexpr Margins ResizeBorders{7, 1, 7, 7};
constexpr ScreenRect PrimaryWorkArea{0, 0, 1920, 1040}; // taskbar at the bottom

struct PlacementCase
{
    std::string Name;
    ScreenRect Window;
    ScreenRect WorkArea;
    std::optional<Margins> Frame;
    std::optional<ScreenPoint> Expected; // nothing: stays where it is
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.Name;
}

std::optional<ScreenRect> FrameOf(const ScreenRect& window, const std::optional<Margins>& margins)
{
    if (!margins)
        return std::nullopt;
    return ScreenRect{window.Left + margins->Left, window.Top + margins->Top,
                      window.Right - margins->Right, window.Bottom - margins->Bottom};
}

class PlacementTest : public testing::TestWithParam<PlacementCase>
{
};

TEST_P(PlacementTest, MovesOnlyAsFarAsTheWorkAreaNeeds)
{
    const PlacementCase& c = GetParam();
    const auto position = PositionInWorkArea(c.Window, c.WorkArea, FrameOf(c.Window, c.Frame));
    ASSERT_EQ(position.has_value(), c.Expected.has_value());
    if (position)
    {
        EXPECT_EQ(position->X, c.Expected->X);
        EXPECT_EQ(position->Y, c.Expected->Y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    testing::Values(
        PlacementCase{
            "InsideStays", {100, 100, 300, 440}, PrimaryWorkArea, std::nullopt, std::nullopt},
        PlacementCase{"InsideWithFrameStays",
                      {100, 100, 300, 440},
                      PrimaryWorkArea,
                      ResizeBorders,
                      std::nullopt},
        PlacementCase{"TouchingEveryEdgeStays",
                      {0, 0, 1920, 1040},
                      PrimaryWorkArea,
                      std::nullopt,
                      std::nullopt},
        // A panel that grew near the bottom goes up just far enough.
        PlacementCase{"NearTheBottomGoesUp",
                      {1700, 900, 1900, 1240},
                      PrimaryWorkArea,
                      std::nullopt,
                      ScreenPoint{1700, 700}},
        PlacementCase{"NearTheBottomVisibleFrameMeetsTheEdge",
                      {1700, 900, 1900, 1240},
                      PrimaryWorkArea,
                      ResizeBorders,
                      ScreenPoint{1700, 707}},
        PlacementCase{"PastTheRightGoesLeft",
                      {1800, 100, 2000, 440},
                      PrimaryWorkArea,
                      std::nullopt,
                      ScreenPoint{1720, 100}},
        PlacementCase{"PastTheRightVisibleFrameMeetsTheEdge",
                      {1800, 100, 2000, 440},
                      PrimaryWorkArea,
                      ResizeBorders,
                      ScreenPoint{1727, 100}},
        // Only the invisible border reaches past the edge: a move without the frame, none with.
        PlacementCase{"BorderPastTheEdgeMovesWithoutFrame",
                      {1727, 100, 1927, 440},
                      PrimaryWorkArea,
                      std::nullopt,
                      ScreenPoint{1720, 100}},
        PlacementCase{"BorderPastTheEdgeStaysWithFrame",
                      {1727, 100, 1927, 440},
                      PrimaryWorkArea,
                      ResizeBorders,
                      std::nullopt},
        // Larger than the work area: the near edge wins, the rest sticks out at the far edge.
        PlacementCase{"TallerKeepsTopOnTheTop",
                      {100, 50, 300, 1250},
                      PrimaryWorkArea,
                      std::nullopt,
                      ScreenPoint{100, 0}},
        PlacementCase{"TallerVisibleFrameTopOnTheTop",
                      {100, 50, 300, 1250},
                      PrimaryWorkArea,
                      ResizeBorders,
                      ScreenPoint{100, -1}},
        PlacementCase{"WiderKeepsLeftOnTheLeft",
                      {-50, 100, 2050, 400},
                      PrimaryWorkArea,
                      std::nullopt,
                      ScreenPoint{0, 100}},
        PlacementCase{"WiderVisibleFrameLeftOnTheLeft",
                      {-50, 100, 2050, 400},
                      PrimaryWorkArea,
                      ResizeBorders,
                      ScreenPoint{-7, 100}},
        // A monitor left of the primary one, with its taskbar at the top.
        PlacementCase{"AboveAndLeftOfASecondMonitor",
                      {-1300, -20, -1100, 320},
                      {-1280, 40, 0, 1024},
                      std::nullopt,
                      ScreenPoint{-1280, 40}},
        PlacementCase{"OnlyOneAxisMoves",
                      {500, 1000, 700, 1100},
                      PrimaryWorkArea,
                      std::nullopt,
                      ScreenPoint{500, 940}}),
    [](const testing::TestParamInfo<PlacementCase>& param) { return param.param.Name; });

// How Windows maps a monitor between physical pixels and the pixels of a system-aware process:
// scaled by system DPI / monitor DPI from the monitor's top-left corner.
struct Scaling
{
    int SystemDpi;
    int MonitorDpi;
    ScreenPoint LogicalOrigin;
    ScreenPoint PhysicalOrigin;

    static std::int32_t Scale(std::int32_t offset, int to, int from)
    {
        return static_cast<std::int32_t>(std::lround(double(offset) * to / from));
    }
    ScreenPoint ToLogical(ScreenPoint p) const
    {
        return {LogicalOrigin.X + Scale(p.X - PhysicalOrigin.X, SystemDpi, MonitorDpi),
                LogicalOrigin.Y + Scale(p.Y - PhysicalOrigin.Y, SystemDpi, MonitorDpi)};
    }
    ScreenPoint ToPhysical(ScreenPoint p) const
    {
        return {PhysicalOrigin.X + Scale(p.X - LogicalOrigin.X, MonitorDpi, SystemDpi),
                PhysicalOrigin.Y + Scale(p.Y - LogicalOrigin.Y, MonitorDpi, SystemDpi)};
    }
};

constexpr Scaling SameDpi{96, 96, {0, 0}, {0, 0}};
// A 150 % monitor right of a 100 % primary one, 3840 x 2160 physical pixels, 2560 x 1440 logical.
constexpr Scaling Monitor150System100{96, 144, {1920, 0}, {1920, 0}};
constexpr ScreenRect Monitor150WorkArea{1920, 0, 4480, 1400};
// A 100 % monitor, 1920 x 1080, right of a 150 % primary one of 3840 x 2160 that sets the system
// DPI: 2880 x 1620 logical.
constexpr Scaling Monitor100System150{144, 96, {3840, 0}, {3840, 0}};
constexpr ScreenRect Monitor100WorkArea{3840, 0, 6720, 1560};

constexpr FrameLimits Limits96{8, 8}; // SM_CXSIZEFRAME 4 + SM_CXPADDEDBORDER 4
constexpr FrameLimits Limits144{12, 12};
constexpr Margins ResizeBorders144{11, 1, 11, 11};

struct DpiCase
{
    std::string Name;
    ScreenRect Window; // as GetWindowRect reports it to the process
    ScreenRect WorkArea;
    Margins Borders;                   // the invisible borders, in the window's pixels
    std::optional<Scaling> Conversion; // nothing: PhysicalToLogicalPointForPerMonitorDPI missing
    bool ConversionFails;
    FrameLimits Limits;
    std::optional<ScreenPoint> Expected;
};

void PrintTo(const DpiCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ReportedFrameTest : public testing::TestWithParam<DpiCase>
{
};

// The frame goes through the conversion the program uses, and the same scaling gives the
// physical frame that the window manager reports.
TEST_P(ReportedFrameTest, MovesOnlyWhereTheVisibleFrameLeavesTheWorkArea)
{
    const DpiCase& c = GetParam();
    const Scaling scaling = c.Conversion.value_or(SameDpi);
    const ScreenRect frame = *FrameOf(c.Window, c.Borders);
    const ScreenPoint topLeft = scaling.ToPhysical({frame.Left, frame.Top});
    const ScreenPoint bottomRight = scaling.ToPhysical({frame.Right, frame.Bottom});
    const ScreenRect physicalFrame{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    PhysicalToLogical toLogical;
    if (c.Conversion)
        toLogical = [&c](ScreenPoint p) -> std::optional<ScreenPoint> {
            if (c.ConversionFails)
                return std::nullopt;
            return c.Conversion->ToLogical(p);
        };

    const auto visibleFrame = VisibleFrameOf(c.Window, physicalFrame, toLogical, c.Limits);
    const auto position = PositionInWorkArea(c.Window, c.WorkArea, visibleFrame);
    ASSERT_EQ(position.has_value(), c.Expected.has_value())
        << (position
                ? "moved to " + std::to_string(position->X) + ", " + std::to_string(position->Y)
                : std::string("stayed"));
    if (position)
    {
        EXPECT_EQ(position->X, c.Expected->X);
        EXPECT_EQ(position->Y, c.Expected->Y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportedFrameTest,
    testing::Values(
        DpiCase{"SameDpiInsideStays",
                {100, 100, 300, 440},
                PrimaryWorkArea,
                ResizeBorders,
                SameDpi,
                false,
                Limits96,
                std::nullopt},
        DpiCase{"SameDpiNearTheBottomVisibleFrameMeetsTheEdge",
                {1700, 900, 1900, 1240},
                PrimaryWorkArea,
                ResizeBorders,
                SameDpi,
                false,
                Limits96,
                ScreenPoint{1700, 707}},
        // The visible frame in the work area's bottom-right corner. Taken as reported, the
        // physical frame lies over 1100 pixels right of the window and the panel would jump left.
        DpiCase{"Monitor150UnderSystem100InTheCornerStays",
                {4173, 999, 4487, 1407},
                Monitor150WorkArea,
                ResizeBorders,
                Monitor150System100,
                false,
                Limits96,
                std::nullopt},
        DpiCase{"Monitor150UnderSystem100NearTheBottomGoesUp",
                {4173, 1099, 4487, 1506},
                Monitor150WorkArea,
                ResizeBorders,
                Monitor150System100,
                false,
                Limits96,
                ScreenPoint{4173, 1000}},
        DpiCase{"Monitor150UnderSystem100PastTheRightGoesLeft",
                {4300, 500, 4614, 907},
                Monitor150WorkArea,
                ResizeBorders,
                Monitor150System100,
                false,
                Limits96,
                ScreenPoint{4173, 500}},
        // Taken as reported, the physical frame lies 545 pixels above the window's bottom and
        // the panel would stay sticking out below the work area.
        DpiCase{"Monitor100UnderSystem150NearTheBottomGoesUp",
                {6259, 1001, 6731, 1613},
                Monitor100WorkArea,
                ResizeBorders144,
                Monitor100System150,
                false,
                Limits144,
                ScreenPoint{6259, 959}},
        DpiCase{"Monitor100UnderSystem150InTheCornerStays",
                {6259, 959, 6731, 1571},
                Monitor100WorkArea,
                ResizeBorders144,
                Monitor100System150,
                false,
                Limits144,
                std::nullopt},
        // Without a trusted frame the borders count as zero: the window rectangle itself goes
        // inside, as without a window manager's frame.
        DpiCase{"BorderWiderThanTheFrameAllowsCountsAsZero",
                {1727, 100, 1927, 440},
                PrimaryWorkArea,
                {30, 1, 7, 7},
                SameDpi,
                false,
                Limits96,
                ScreenPoint{1720, 100}},
        DpiCase{"FrameOutsideTheWindowCountsAsZero",
                {1727, 100, 1927, 440},
                PrimaryWorkArea,
                {7, 1, -2, 7},
                SameDpi,
                false,
                Limits96,
                ScreenPoint{1720, 100}},
        DpiCase{"NoConversionBordersCountAsZero",
                {1727, 100, 1927, 440},
                PrimaryWorkArea,
                ResizeBorders,
                std::nullopt,
                false,
                Limits96,
                ScreenPoint{1720, 100}},
        DpiCase{"FailedConversionBordersCountAsZero",
                {4300, 999, 4614, 1407},
                Monitor150WorkArea,
                ResizeBorders,
                Monitor150System100,
                true,
                Limits96,
                ScreenPoint{4166, 992}}),
    [](const testing::TestParamInfo<DpiCase>& param) { return param.param.Name; });

} // namespace
} // namespace kelvora
