/*
 * Computes where a window must move to lie inside a monitor's work area. VisibleFrameOf converts
 * the window manager's physical frame into window coordinates and rejects implausible borders. Its
 * result feeds PositionInWorkArea, which widens the area by the invisible borders and clamps the
 * top-left corner.
 */
#include "app/placement.h"

namespace kelvora
{

std::optional<ScreenPoint> PositionInWorkArea(const ScreenRect& window, const ScreenRect& workArea,
                                              const std::optional<ScreenRect>& visibleFrame)
{
    // 64 bits: a border added to an edge near the end of the 32-bit range must not wrap.
    std::int64_t areaLeft = workArea.Left;
    std::int64_t areaTop = workArea.Top;
    std::int64_t areaRight = workArea.Right;
    std::int64_t areaBottom = workArea.Bottom;
    if (visibleFrame)
    {
        // Each edge of the area moves outward by that side's invisible border. With window.Left
        // 100 and frame Left 107, the area's left edge moves 7 further out, so the window may
        // start 7 pixels before it.
        areaLeft -= std::int64_t{visibleFrame->Left} - window.Left;
        areaTop -= std::int64_t{visibleFrame->Top} - window.Top;
        areaRight += std::int64_t{window.Right} - visibleFrame->Right;
        areaBottom += std::int64_t{window.Bottom} - visibleFrame->Bottom;
    }
    const std::int64_t width = std::int64_t{window.Right} - window.Left;
    const std::int64_t height = std::int64_t{window.Bottom} - window.Top;

    // The far edge first, so that a window too large for the area ends on its near edge.
    std::int64_t left = window.Left;
    // With an area of 0 to 1000 and width 300, Left 800 becomes 700. With width 1200, left becomes
    // -200 and is then raised to 0.
    if (areaRight - width < left)
        left = areaRight - width;
    if (left < areaLeft)
        left = areaLeft;
    std::int64_t top = window.Top;
    if (areaBottom - height < top)
        top = areaBottom - height;
    if (top < areaTop)
        top = areaTop;

    // Nothing is returned when the window already fits, so the caller makes no move.
    if (left == window.Left && top == window.Top)
        return std::nullopt;
    return ScreenPoint{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)};
}

std::optional<ScreenRect> VisibleFrameOf(const ScreenRect& window, const ScreenRect& physicalFrame,
                                         const PhysicalToLogical& toLogical, FrameLimits limits)
{
    if (!toLogical)
        return std::nullopt;
    // Only two corners are converted; a failure of either discards the frame.
    const auto topLeft = toLogical({physicalFrame.Left, physicalFrame.Top});
    const auto bottomRight = toLogical({physicalFrame.Right, physicalFrame.Bottom});
    if (!topLeft || !bottomRight)
        return std::nullopt;
    const ScreenRect frame{topLeft->X, topLeft->Y, bottomRight->X, bottomRight->Y};
    const auto plausible = [](std::int64_t border, std::int32_t limit) {
        return border >= 0 && border <= limit;
    };
    // A border is the gap between the window rectangle and the frame on one side; each of the four
    // must lie in 0 to its limit.
    if (!plausible(std::int64_t{frame.Left} - window.Left, limits.Horizontal) ||
        !plausible(std::int64_t{window.Right} - frame.Right, limits.Horizontal) ||
        !plausible(std::int64_t{frame.Top} - window.Top, limits.Vertical) ||
        !plausible(std::int64_t{window.Bottom} - frame.Bottom, limits.Vertical))
        return std::nullopt;
    return frame;
}

} // namespace kelvora
