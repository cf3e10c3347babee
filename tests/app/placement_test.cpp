#include "app/placement.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kelvora
