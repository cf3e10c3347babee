#pragma once

// Where a window goes to lie inside a monitor's work area. Screen pixels throughout.

#include <cstdint>
#include <functional>
#include <optional>

namespace kelvora
{

struct ScreenRect
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

struct ScreenPoint
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// The new top-left corner of `window`, or nothing when it already lies inside `workArea`.
// `visibleFrame` is the frame the window manager draws (the extended frame bounds); when given,
// the invisible borders between it and `window` may lie outside the work area. A window larger
// than the work area keeps its left (top) edge on the work area's left (top) edge.
std::optional<ScreenPoint> PositionInWorkArea(const ScreenRect& window, const ScreenRect& workArea,
                                              const std::optional<ScreenRect>& visibleFrame);

// The widest invisible border a window's frame can have, in the window rectangle's pixels.
struct FrameLimits
{
    std::int32_t Horizontal = 0; // left and right
    std::int32_t Vertical = 0;   // top and bottom
};

// Converts a point from physical screen pixels into the window rectangle's coordinates; nothing
// when it cannot.
using PhysicalToLogical = std::function<std::optional<ScreenPoint>(ScreenPoint)>;

// The visible frame in the window rectangle's coordinates, for PositionInWorkArea: the frame the
// window manager reports in physical pixels, converted by `toLogical`. Nothing, so that the
// borders count as zero, when there is no conversion, it fails, or a border comes out negative
// or wider than `limits`.
std::optional<ScreenRect> VisibleFrameOf(const ScreenRect& window, const ScreenRect& physicalFrame,
                                         const PhysicalToLogical& toLogical, FrameLimits limits);

} // namespace kelvora
