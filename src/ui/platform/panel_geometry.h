// Where a panel can go: positions and sizes asked for (from a settings file,
// say) are brought within what the screens can show before they reach a
// window, so that no value, however large, overflows a coordinate.
#pragma once

#include <QRect>

#include <cstdint>

// Of a top-level window, at least this much of the width and height stays on
// the screens.
inline constexpr int kPanelVisibleMargin = 50;

// The geometry for a window asked to be at left, top with width and height,
// within area (the screens' available area): the size cut to the area's size
// (negative sizes count as 0); the window moved so that its top edge lies on
// the area and at least kPanelVisibleMargin pixels of it (or all of it, when it
// is smaller) stay within the area. Any 64-bit request gives a valid result.
QRect ClampPanelGeometry(const QRect& area, std::int64_t left, std::int64_t top, std::int64_t width,
                         std::int64_t height);
