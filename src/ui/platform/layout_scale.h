// Panels are laid out for a 9-point desktop font at 96 dots per inch (Qt's
// own default). With a larger desktop font, or a larger font resolution (a
// desktop's text scaling factor, Xft.dpi, QT_FONT_DPI), the fixed geometry of
// the panel files grows by the same ratio, so that captions and menu titles
// still fit; at the design size, or below it, layouts are as designed. Fonts
// that the files give a point size of their own grow with the desktop font.
// Uniform scaling (QT_SCALE_FACTOR) leaves the ratio at 1: Qt scales
// everything already.
//
// Geometry given to and read from the panel functions (child panel
// positions, panel sizes) is in design pixels; top-level positions are screen
// pixels.
#pragma once

#include <QRect>

namespace uip {

inline constexpr double kDesignFontPoints = 9.0;
inline constexpr double kDesignDotsPerInch = 96.0;

// Screen pixels per design pixel: 1 or more.
double LayoutScale();
// The desktop font's point size over the design font's: 1 or more.
double FontScale();

int ScaledLength(int designPixels);
int DesignLength(int pixels); // rounded up: ScaledLength(DesignLength(n)) >= n
QRect ScaledRect(const QRect& design);

} // namespace uip
