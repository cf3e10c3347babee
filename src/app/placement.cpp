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
        areaLeft -= std::int64_t{visibleFrame->Left} - window.Left;
        areaTop -= std::int64_t{visibleFrame->Top} - window.Top;
        areaRight += std::int64_t{window.Right} - visibleFrame->Right;
        areaBottom += std::int64_t{window.Bottom} - visibleFrame->Bottom;
    }
    const std::int64_t width = std::int64_t{window.Right} - window.Left;
    const std::int64_t height = std::int64_t{window.Bottom} - window.Top;

    // The far edge first, so that a window too large for the area ends on its near edge.
    std::int64_t left = window.Left;
    if (areaRight - width < left)
        left = areaRight - width;
    if (left < areaLeft)
        left = areaLeft;
    std::int64_t top = window.Top;
    if (areaBottom - height < top)
        top = areaBottom - height;
    if (top < areaTop)
        top = areaTop;

    if (left == window.Left && top == window.Top)
        return std::nullopt;
    return ScreenPoint{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)};
}

} // namespace kelvora
