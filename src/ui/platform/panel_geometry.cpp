#include "ui/platform/panel_geometry.h"

#include <algorithm>

namespace {

// One axis: the size cut to the area, the start kept so that the visible part
// (margin, or the whole size when smaller) lies within [areaStart, areaEnd).
std::pair<int, int> ClampAxis(std::int64_t areaStart, std::int64_t areaSize, std::int64_t start,
                              std::int64_t size, bool wholeStartEdge)
{
    areaSize = std::max<std::int64_t>(areaSize, 0);
    size = std::clamp<std::int64_t>(size, 0, areaSize);
    const std::int64_t visible = std::min<std::int64_t>(size, kPanelVisibleMargin);
    const std::int64_t lowest = wholeStartEdge ? areaStart : areaStart - (size - visible);
    const std::int64_t highest = areaStart + areaSize - visible;
    start = std::clamp<std::int64_t>(start, std::min(lowest, highest), highest);
    return {static_cast<int>(start), static_cast<int>(size)};
}

} // namespace

QRect ClampPanelGeometry(const QRect& area, std::int64_t left, std::int64_t top, std::int64_t width,
                         std::int64_t height)
{
    const auto [x, w] = ClampAxis(area.left(), area.width(), left, width, false);
    const auto [y, h] = ClampAxis(area.top(), area.height(), top, height, true);
    return QRect(x, y, w, h);
}
