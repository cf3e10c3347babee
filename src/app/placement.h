#pragma once

// Where a window goes to lie inside a monitor's work area. Screen pixels throughout.

#include <cstdint>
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

} // namespace kelvora
