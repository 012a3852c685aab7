// Contrast between text and its background, as the accessibility guidelines
// measure it (WCAG 2.1: relative luminance; 4.5:1 for normal text), and the
// text colour that reads on a fixed background.
#pragma once

#include <QColor>

namespace uip {

inline constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// The preferred colour when it reads on the background, else black or white,
// whichever reads better.
QColor ReadableTextOn(const QColor& background, const QColor& preferred);

} // namespace uip
