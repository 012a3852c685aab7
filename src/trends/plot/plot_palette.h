// The colours of plot lines: sixteen a plot can tell apart, each at least
// 3:1 (WCAG's contrast for graphics) against the plot's background, one set
// for a light background and one for a dark one.
#pragma once

#include <QColor>

#include <array>

namespace trends {

inline constexpr std::array<QRgb, 16> kLightBackgroundLines{
    0x1f5fbf, 0xff0000, 0x009900, 0x402000, 0xff00aa, 0x0000ff, 0x008c8c, 0x998000,
    0xcc5c6f, 0x2b0033, 0x6f00a6, 0x004000, 0xa63700, 0x002a33, 0xd500ff, 0xff0055};
inline constexpr std::array<QRgb, 16> kDarkBackgroundLines{
    0x6fa8ff, 0x00ff00, 0xff0000, 0xff00ff, 0x8c8c3f, 0xff73a2, 0x00ffff, 0xffff00,
    0x30f291, 0xff9933, 0xf8f8f8, 0x398080, 0xb162d9, 0x178c00, 0xbbe667, 0xb26150};

// WCAG 2.1 relative luminance and contrast ratio.
double RelativeLuminance(QColor c);
double ContrastRatio(QColor a, QColor b);

// The colour of the line at `index` on `background`: from the set whose
// background is nearer, repeating after sixteen lines.
QColor LineColour(int index, QColor background);

} // namespace trends
