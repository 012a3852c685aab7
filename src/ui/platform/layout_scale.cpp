/*
 * Derives a scale from the desktop font size and the font resolution, and converts lengths and
 * rectangles between design and screen pixels. Each call reads the current font and primary screen
 * again; nothing is cached.
 */
#include "ui/platform/layout_scale.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace uip {

double FontScale()
{
    const double points = QApplication::font().pointSizeF();
    // Example: a 12-point font gives 1.33. A font sized in pixels has no point size (-1), which
    // gives 1.
    return points > 0 ? std::max(1.0, points / kDesignFontPoints) : 1.0;
}

double LayoutScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : kDesignDotsPerInch;
    const double points = QApplication::font().pointSizeF();
    // Example: 10 points at 120 dpi gives 1200/864 ≈ 1.389, rounded to 1.39.
    const double ratio = points > 0 ? points * dpi / (kDesignFontPoints * kDesignDotsPerInch)
                                    : dpi / kDesignDotsPerInch;
    // Two decimals: a size read back and set again stays the same.
    return std::max(1.0, std::round(ratio * 100.0) / 100.0);
}

int ScaledLength(int designPixels)
{
    const double scale = LayoutScale();
    if (scale == 1.0)
        return designPixels;
    // The clamp keeps the cast to int in range.
    const double scaled = std::clamp(designPixels * scale, double{INT_MIN}, double{INT_MAX});
    return static_cast<int>(std::lround(scaled));
}

int DesignLength(int pixels)
{
    const double scale = LayoutScale();
    if (scale == 1.0)
        return pixels;
    int design = static_cast<int>(std::lround(pixels / scale));
    // Rounding pixels/scale can land one design pixel short of pixels; stepping up guarantees
    // ScaledLength(result) >= pixels.
    while (design < INT_MAX && ScaledLength(design) < pixels)
        ++design;
    return design;
}

QRect ScaledRect(const QRect& design)
{
    if (LayoutScale() == 1.0)
        return design;
    return QRect(ScaledLength(design.x()), ScaledLength(design.y()), ScaledLength(design.width()),
                 ScaledLength(design.height()));
}

} // namespace uip
